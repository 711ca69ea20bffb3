// Filing driving paths: a driven two-unit path with everything a path holds
// comes back equal from binary and JSON streams and saves to the same bytes
// again; the frame, record and version cases of the "Path" record set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "PathTestSupport.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Reports.h"
#include "db/DB_PathFiling.h"
#include "db/DB_StreamJson.h"
#include "tests/db/StreamTestSupport.h"
#include "TestSupport.h"

using namespace library_builder;
using namespace path_testing;
using stream_test::BufferWriter;
using stream_test::ByteReader;
using stream_test::JsonReader;
using stream_test::JsonWriter;

namespace {

// Copies the record pointers of a linked list into a vector so that two lists can be compared by
// size and index. The records stay with the list, so the vector is good for as long as they are.
// The cast from void* is unchecked: T must be the type the list really holds. An empty list gives
// an empty vector.
template <typename T>
std::vector<T*> Records(const LinkedList& list) {
  std::vector<T*> out;
  for (void* r = list.Head; r; r = HeaderOf(r)->Next) out.push_back(static_cast<T*>(r));
  return out;
}

// Turns a title into a string object, so a comparison looks at the characters and not at the
// addresses of two separately allocated texts.
std::u16string Text(const sChar* text) { return sCharString(text); }

// The fixture for the round trips: FullPath builds the source, the Write helpers turn a path into
// bytes or a JSON document, the Read helpers load that into a path the caller made, and
// ExpectEqualPaths compares the two. Link checks go by list position, because the records of the
// copy have addresses of their own.
class PathFilingTest : public PathTest {
 protected:
  // The path of the round trips: a tractor with a semi-trailer driven by
  // three steered sections under two models, the last following a
  // controlling polyline; clearance results with three contours, a unit
  // body with a face and a ground line; two main reports.
  PathHeader* FullPath() {
    PathHeader* path = NewPath(library_, AddPlainTractorAndTrailer(library_).Vehicle);
    Steered(path, 2, 0.1);
    // The second model is made between the sections, so the sections before and after it link to
    // different models. That gives the comparison of model positions something to tell apart.
    CreatePathModel(path, nullptr);
    LastModel(path)->LimitSteeringPercent = 8000;
    Steered(path, 1, -0.05);
    PathSection* followed = Steered(path, 1.5, 0.02);
    // ExpectEqualPaths counts the vertices of this polyline but does not look at their values.
    // Those are covered by the tests that save the copy again and compare the whole output.
    sPLine::Add(&followed->ControllingPLine, 0.0, 0.0);
    sPLine::Add(&followed->ControllingPLine, 5.0, 1.0, 0.5, 0.25);
    followed->ControllingPLineStartOffset = 0.5;
    followed->ControllingPLineEndOffset = 1.25;
    CopyTosChar("test", __LINE__, &followed->Title, u"Along the kerb");
    // Recalculating creates the points behind the first one. With steps of 0.25, lengths of 2, 1
    // and 1.5 make 8 + 4 + 6 steps, 19 points with the first. The checks here are EXPECT because
    // the fatal ASSERT macros need a function that returns void.
    EXPECT_EQ(RecalculatePath(path, nullptr, 0, 0, 0, 0), 1);
    EXPECT_GT(Count(path->Points), 10);

    auto* data = AllocateRecord<PathClearanceData>(kStructIdPathClearanceData, "test", __LINE__);
    data->Header.Parent = path;
    // The record is linked both ways: its header names the path as parent, and the path points to
    // it.
    path->ClearanceData = data;
    data->FirstProfileOriginPoint = {1, 2, 3};
    // Contour 0 becomes valid with depth 100 and colour 0x102030, contour 2 valid with depth 300
    // and colour 0x102032. ContoursAreFiledFromTheHighestDown searches the saved bytes for just
    // these numbers, so a change here must be made there too.
    for (int32_t i : {0, 2}) data->Contours[i] = {1, 100 * (i + 1), 0x102030 + i};
    // Contour 1 is not marked: it is filed below the highest marked one.
    data->Contours[1] = {0, 150, 0x0000FF};
    auto* body = AllocateRecord<PathClearanceUnitBody>(kStructIdPathClearanceUnitBody, "test", __LINE__);
    body->UnitNo = 1;
    body->InRangeDist = 4.5;
    body->MidPointOffset = -0.75;
    AddToLList(body, &data->UnitBodies);
    auto* face = AllocateRecord<PathClearanceUnitBodyFace>(kStructIdPathClearanceUnitBodyFace, "test", __LINE__);
    face->FaceNo = 3;
    face->Side = 1;
    face->FaceDefinition[2] = {7, 8, 9};
    // The face hangs on the body's own list, one level below the clearance data, so filing and
    // copying have to go down into the body to reach it.
    AddToLList(face, &body->Faces);
    auto* line = AllocateRecord<PathClearanceGroundLine>(kStructIdPathClearanceGroundLine, "test", __LINE__);
    line->Flags = 5;
    line->EndPt = {4, 5, 6};
    sPLine::Add(&line->SurfaceProfile, 0.0, 1.0, 2.0);
    sPLine::Add(&line->SurfaceProfile, 3.0, 4.0, 5.0);
    line->MinDistMaxDepth = 0.125;
    AddGrounded(&line->GroundedSections, 1.0, 2.0);
    // The index into ContourSections is the contour's index. Contour 1 stays without sections
    // between two contours that have some, so an empty list has to keep its place in the stream or
    // the later ones would shift.
    AddGrounded(&line->ContourSections[0], 3.0, 4.0);
    AddGrounded(&line->ContourSections[2], 5.0, 6.0);
    AddGrounded(&line->ContourSections[2], 7.0, 8.0);
    AddToLList(line, &data->GroundLines);

    // Both reports are added behind whatever reports the new path already has. ExpectEqualPaths
    // relies on this when it takes the second from the end as "Plan".
    for (const char16_t* title : {u"Plan", u"Check"}) {
      auto* report = AllocateRecord<MainReport>(kStructIdMainReport, "test", __LINE__);
      report->Header.Parent = path;
      AddToLList(report, &path->MainReports);
      // The first letter of the title picks the number: "Plan" gets 4 and "Check" gets 9, so
      // swapped reports would show.
      report->ReportNumber = title[0] == u'P' ? 4 : 9;
      report->ZOrder = 2;
      CopyTosChar("test", __LINE__, &report->Title, title);
      // Kind and shape group -2 together identify this sub-report; ExpectEqualPaths looks it up
      // again by the same pair.
      SubReport_Header* outline = CreateSubReport(report, kSubReportOutlineWithLoci, -2);
      outline->Flags = 1;
      OutlinesOf(outline)->Plain.OMID[0] = 17;
      EnvelopesOf(outline)->EnvelopeOffset1 = 250000;
      auto* graph = static_cast<SubReport_SteeringGraph*>(CreateSubReport(report, kSubReportSteeringGraph, 0));
      graph->ScaleX = 2.5;
      graph->SteeringAttribs.RGB = 0x00AA00;
      // This comes last, after the two sub-reports with values of their own exist. Reading fills
      // in the default kinds a report lacks, so a source without them would have fewer sub-reports
      // than its copy and the size comparison would fail.
      AddMissingSubReports(settings_, path, report);
    }
    return path;
  }
  // Appends one stretch to the list. The order of the calls is the order in which the stretches
  // are expected in the stream and in a copy: 5 to 6 before 7 to 8.
  static void AddGrounded(LinkedList* list, double start, double end) {
    auto* s = AllocateRecord<PathCrossSectionGroundedSection>(kStructIdPathCrossSectionGroundedSection, "test",
                                                                __LINE__);
    s->StartStation = start;
    s->EndStation = end;
    AddToLList(s, list);
  }
  // Adds a steered section behind the existing ones. It only states the request; there are no
  // points for it until the path is recalculated.
  static PathSection* Steered(PathHeader* path, double length, double angle) {
    PathSection* section = CreatePathSection(path, nullptr, nullptr);
    section->Command = kCommandSteered;
    section->DriveMode = 0;
    section->RequestedSteeringAngle = angle;
    section->RequestedLengthInDU = length;
    return section;
  }

  // A failed write is reported but does not stop the test, since the function has to return a
  // value. The caller then goes on with whatever bytes were written.
  static std::vector<uint8_t> WriteBinary(PathHeader* path) {
    BufferWriter out;
    EXPECT_EQ(WritePathDetailsToStream(&out.writer, u"Path", path), 1);
    return out.Finish();
  }
  // Hands back the reader's own result, so that the test decides whether to go on. The target path
  // must exist before the call; it may already hold content, as the second read in the binary
  // round trip shows.
  int32_t ReadBinary(const std::vector<uint8_t>& bytes, PathHeader* path) {
    ByteReader in(bytes, 0, 500);
    return ReadPathDetailsFromStream(&in.reader, u"Path", path);
  }
  static orv::Dom WriteJson(PathHeader* path) {
    JsonWriter out;
    EXPECT_EQ(WritePathDetailsToStream(&out.writer, u"Path", path), 1);
    // The document is returned by value and so outlives the local writer it was built in.
    return out.writer.Document;
  }
  int32_t ReadJson(const orv::Dom& document, PathHeader* path) {
    JsonReader in(document, 0);
    return ReadPathDetailsFromStream(&in.reader, u"Path", path);
  }

  // Everything the path files, compared value by value.
  static void ExpectEqualPaths(PathHeader* a, PathHeader* b) {
    EXPECT_EQ(a->HostData.ID, b->HostData.ID);
    EXPECT_EQ(a->VerticalClearance, b->VerticalClearance);
    EXPECT_EQ(a->Graphics.ZOrder, b->Graphics.ZOrder);
    EXPECT_EQ(a->Graphics.PathAttributes.Attributes[0].RGB, b->Graphics.PathAttributes.Attributes[0].RGB);
    const SpineVehicle& va = *a->SpineVehicle;
    const SpineVehicle& vb = *b->SpineVehicle;
    // The loops below index both vehicles by the same unit number, so a difference here has to end
    // the comparison. ASSERT leaves only this helper: the calling test carries on with its next
    // statement.
    ASSERT_EQ(va.NumberOfSpines, vb.NumberOfSpines);
    EXPECT_EQ(std::u16string(va.VehicleName), std::u16string(vb.VehicleName));
    EXPECT_EQ(va.OverallLength, vb.OverallLength);
    EXPECT_EQ(va.SteeredSpineUnit, vb.SteeredSpineUnit);
    for (int32_t u = 0; u < va.NumberOfSpines; ++u) {
      const SpineUnit& ua = SpineUnitsOf(&va)[u];
      const SpineUnit& ub = SpineUnitsOf(&vb)[u];
      EXPECT_EQ(ua.UnitOMID, ub.UnitOMID);
      EXPECT_EQ(ua.RearCouplingOffset, ub.RearCouplingOffset);
      EXPECT_EQ(ua.TotalAxlesRear, ub.TotalAxlesRear);
      EXPECT_EQ(ua.RearAxles[1].Track, ub.RearAxles[1].Track);
      EXPECT_EQ(ua.RearAxles[1].TotalSubaxles, ub.RearAxles[1].TotalSubaxles);
      EXPECT_EQ(ua.OverallMaxX, ub.OverallMaxX);
      EXPECT_EQ(ua.TotalLinkages, ub.TotalLinkages);
    }
    // For the object map the number of entries is compared, not the entries themselves.
    EXPECT_EQ(CountLListElements(&a->VehicleData->ObjectMap), CountLListElements(&b->VehicleData->ObjectMap));

    const auto ma = Records<PathModel>(a->Models);
    const auto mb = Records<PathModel>(b->Models);
    ASSERT_EQ(ma.size(), mb.size());
    for (size_t i = 0; i < ma.size(); ++i) {
      EXPECT_EQ(ma[i]->LimitSteeringPercent, mb[i]->LimitSteeringPercent);
      EXPECT_EQ(ma[i]->StorageInterval, mb[i]->StorageInterval);
      EXPECT_EQ(ma[i]->MaxPathSectionSteps, mb[i]->MaxPathSectionSteps);
      EXPECT_DOUBLE_EQ(ma[i]->StorageIntervalInDU, mb[i]->StorageIntervalInDU);
      for (int32_t d : {kForwards, kReverse}) {
        ASSERT_NE(mb[i]->Modes[d], nullptr);
        EXPECT_DOUBLE_EQ(ma[i]->Modes[d]->MaxLockAngle, mb[i]->Modes[d]->MaxLockAngle);
        EXPECT_DOUBLE_EQ(ma[i]->Modes[d]->PathLocationPointLength, mb[i]->Modes[d]->PathLocationPointLength);
        // The bound is inclusive because this array has one entry more than the vehicle has units:
        // indexes 0, 1 and 2 for two units.
        for (int32_t k = 0; k <= va.NumberOfSpines; ++k)
          EXPECT_DOUBLE_EQ(EFCutInPtOffsetsOf(ma[i]->Modes[d])[k], EFCutInPtOffsetsOf(mb[i]->Modes[d])[k]);
      }
    }
    const auto sa = Records<PathSection>(a->Sections);
    const auto sb = Records<PathSection>(b->Sections);
    ASSERT_EQ(sa.size(), sb.size());
    for (size_t i = 0; i < sa.size(); ++i) {
      EXPECT_EQ(sa[i]->Command, sb[i]->Command);
      EXPECT_EQ(sa[i]->StatusFlags, sb[i]->StatusFlags);
      EXPECT_EQ(sa[i]->TotalSteps, sb[i]->TotalSteps);
      EXPECT_DOUBLE_EQ(sa[i]->RequestedSteeringAngle, sb[i]->RequestedSteeringAngle);
      EXPECT_DOUBLE_EQ(sa[i]->TotalLengthInDU, sb[i]->TotalLengthInDU);
      EXPECT_EQ(Text(sa[i]->Title), Text(sb[i]->Title));
      EXPECT_EQ(CountPLine(sa[i]->ControllingPLine), CountPLine(sb[i]->ControllingPLine));
      EXPECT_DOUBLE_EQ(sa[i]->ControllingPLineEndOffset, sb[i]->ControllingPLineEndOffset);
      // Models and start points link to the records in the same places.
      EXPECT_EQ(IndexOf(a->Models, sa[i]->Model), IndexOf(b->Models, sb[i]->Model));
      // A link to nothing gives -1 on both sides, so a missing start point matches only a missing
      // start point. This is the case for a section that has not been reached.
      EXPECT_EQ(IndexOf(a->Points, sa[i]->StartPoint), IndexOf(b->Points, sb[i]->StartPoint));
    }
    const auto pa = Records<PathPoint>(a->Points);
    const auto pb = Records<PathPoint>(b->Points);
    ASSERT_EQ(pa.size(), pb.size());
    for (size_t i = 0; i < pa.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(pa[i]->StatusFlags, pb[i]->StatusFlags);
      EXPECT_EQ(pa[i]->SavedSectionFlags, pb[i]->SavedSectionFlags);
      EXPECT_DOUBLE_EQ(pa[i]->DistanceFromStartofPathInDU, pb[i]->DistanceFromStartofPathInDU);
      EXPECT_EQ(IndexOf(a->Sections, pa[i]->Section), IndexOf(b->Sections, pb[i]->Section));
      EXPECT_EQ(IndexOf(a->Models, pa[i]->Model), IndexOf(b->Models, pb[i]->Model));
      // Only the first point files its locations; the others are derived.
      for (int32_t d : {0, 1}) {
        // Locations may differ by 1e-9, unlike the distances above, because for all but the first
        // point they are calculated again after reading and not taken from the stream.
        EXPECT_NEAR(pa[i]->Location[d].x, pb[i]->Location[d].x, 1e-9);
        EXPECT_NEAR(pa[i]->Location[d].y, pb[i]->Location[d].y, 1e-9);
      }
      for (int32_t u = 0; u < va.NumberOfSpines; ++u) {
        EXPECT_DOUBLE_EQ(UnitLocationsOf(pa[i])[u].Angle, UnitLocationsOf(pb[i])[u].Angle);
        EXPECT_NEAR(UnitLocationsOf(pa[i])[u].Point.x, UnitLocationsOf(pb[i])[u].Point.x, 1e-9);
        EXPECT_NEAR(UnitLocationsOf(pa[i])[u].Point.y, UnitLocationsOf(pb[i])[u].Point.y, 1e-9);
      }
    }
    // From here on several expected values are written out as FullPath sets them, so the first
    // argument must be a path built by FullPath. The ASSERT protects the dereference that follows.
    ASSERT_NE(b->ClearanceData, nullptr);
    const PathClearanceData& ca = *a->ClearanceData;
    const PathClearanceData& cb = *b->ClearanceData;
    EXPECT_EQ(cb.FirstProfileOriginPoint.z, ca.FirstProfileOriginPoint.z);
    for (int32_t i = 0; i < kClearanceContours; ++i) {
      EXPECT_EQ(cb.Contours[i].Depth, ca.Contours[i].Depth) << i;
      EXPECT_EQ(cb.Contours[i].RGB, ca.Contours[i].RGB) << i;
      // Valid is checked against the index and not against the source: contour 1 was filed with
      // depth 150 though unmarked, and comes back marked. The next save is still the same, because
      // the highest marked contour remains number 2.
      EXPECT_EQ(cb.Contours[i].Valid, i < 3 ? 1 : 0) << i;  // everything filed reads as marked
    }
    const auto bodies = Records<PathClearanceUnitBody>(cb.UnitBodies);
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0]->UnitNo, 1);
    EXPECT_EQ(bodies[0]->MidPointOffset, -0.75);
    const auto faces = Records<PathClearanceUnitBodyFace>(bodies[0]->Faces);
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(faces[0]->Side, 1);
    EXPECT_EQ(faces[0]->FaceDefinition[2].z, 9);
    const auto lines = Records<PathClearanceGroundLine>(cb.GroundLines);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->Flags, 5);
    EXPECT_EQ(CountPLine(lines[0]->SurfaceProfile), 2);
    EXPECT_EQ(Count(lines[0]->GroundedSections), 1);
    EXPECT_EQ(Count(lines[0]->ContourSections[0]), 1);
    EXPECT_EQ(Count(lines[0]->ContourSections[1]), 0);
    const auto contour2 = Records<PathCrossSectionGroundedSection>(lines[0]->ContourSections[2]);
    ASSERT_EQ(contour2.size(), 2u);
    // Looking at the second record checks the order of the stretches as well as their number.
    EXPECT_EQ(contour2[1]->EndStation, 8.0);

    const auto ra = Records<MainReport>(a->MainReports);
    const auto rb = Records<MainReport>(b->MainReports);
    ASSERT_EQ(ra.size(), rb.size());
    for (size_t i = 0; i < ra.size(); ++i) {
      EXPECT_EQ(ra[i]->ReportNumber, rb[i]->ReportNumber);
      EXPECT_EQ(Text(ra[i]->Title), Text(rb[i]->Title));
      const auto subA = Records<SubReport_Header>(ra[i]->SubReports);
      const auto subB = Records<SubReport_Header>(rb[i]->SubReports);
      // The read report holds the filed sub-reports first, then any default
      // kind it lacked.
      ASSERT_EQ(subB.size(), subA.size());
      for (size_t k = 0; k < subA.size(); ++k) {
        SCOPED_TRACE(k);
        // JSON reads the kinds in an order of its own: the k-th of a kind
        // and shape group matches.
        SubReport_Header* other = Matching(subB, subA, k);
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(subA[k]->Flags, other->Flags);
        // The accessor doubles as a test of the kind: sub-reports for which it gives null skip the
        // check. Matching returns a record of the same kind, so the same accessor is used on it
        // without a test.
        if (const SubReportOutlines* o = OutlinesOf(subA[k])) {
          EXPECT_EQ(o->Plain.OMID[0], OutlinesOf(other)->Plain.OMID[0]);
        }
        if (const SubReportEnvelopes* e = EnvelopesOf(subA[k])) {
          EXPECT_EQ(e->EnvelopeOffset1, EnvelopesOf(other)->EnvelopeOffset1);
        }
        if (subA[k]->Header.StructID == kSubReportSteeringGraph) {
          // Both casts rest on the StructID: it was just checked for the source record, and
          // Matching only returns a record with an equal one.
          const auto* ga = static_cast<SubReport_SteeringGraph*>(subA[k]);
          const auto* gb = static_cast<SubReport_SteeringGraph*>(other);
          EXPECT_EQ(ga->ScaleX, gb->ScaleX);
          EXPECT_EQ(ga->SteeringAttribs.RGB, gb->SteeringAttribs.RGB);
        }
      }
    }
    // The test's own reports carry values no default has.
    ASSERT_GE(rb.size(), 2u);
    // The test's reports are the last two in the list, "Plan" and then "Check". The size check
    // before this matters, since the unsigned subtraction would wrap around for fewer than two
    // reports.
    const MainReport* plan = rb[rb.size() - 2];
    EXPECT_EQ(Text(plan->Title), u"Plan");
    const auto planSubs = Records<SubReport_Header>(plan->SubReports);
    // The lookup goes by kind and shape group and not by position, because the position after
    // reading JSON is not fixed.
    const auto outline = std::find_if(planSubs.begin(), planSubs.end(), [](SubReport_Header* r) {
      return r->Header.StructID == kSubReportOutlineWithLoci && r->ShapeGroupTypeID == -2;
    });
    ASSERT_NE(outline, planSubs.end());
    EXPECT_EQ(OutlinesOf(*outline)->Plain.OMID[0], 17);
    EXPECT_EQ(EnvelopesOf(*outline)->EnvelopeOffset1, 250000);
    const auto graph = std::find_if(planSubs.begin(), planSubs.end(),
                                    [](SubReport_Header* r) { return r->Header.StructID == kSubReportSteeringGraph; });
    ASSERT_NE(graph, planSubs.end());
    EXPECT_EQ(static_cast<SubReport_SteeringGraph*>(*graph)->ScaleX, 2.5);
    EXPECT_EQ(static_cast<SubReport_SteeringGraph*>(*graph)->SteeringAttribs.RGB, 0x00AA00);
  }
  // Finds the partner of from[k] in the other list when the two may be ordered differently.
  // Records pair up by kind and shape group, and among equals by their order of appearance.
  // Returns null when the other list has too few of them.
  static SubReport_Header* Matching(const std::vector<SubReport_Header*>& in,
                                    const std::vector<SubReport_Header*>& from, size_t k) {
    const auto same = [&](const SubReport_Header* r) {
      return r->Header.StructID == from[k]->Header.StructID && r->ShapeGroupTypeID == from[k]->ShapeGroupTypeID;
    };
    // Counts the records before k with the same kind and group, which is the number of matches to
    // pass over in the other list.
    const auto nth = std::count_if(from.begin(), from.begin() + static_cast<std::ptrdiff_t>(k), same);
    auto it = in.begin();
    // With two equal records before k, n starts at 2: the first and second match are stepped over
    // and the loop stops on the third with n at 0. The end is tested before the step, so the
    // iterator never moves past it.
    for (auto n = nth;; --n) {
      it = std::find_if(it, in.end(), same);
      if (it == in.end() || n == 0) break;
      ++it;
    }
    return it == in.end() ? nullptr : *it;
  }
  static int32_t CountPLine(const sPLine& line) {
    int32_t n = 0;
    for (const sPLineVertex* v = line.FirstVertex; v; v = v->Next) ++n;
    return n;
  }
  // Zero-based position of a record in its list, or -1 if it is not there, which includes a null
  // record. Positions make links comparable between two paths.
  static int32_t IndexOf(const LinkedList& list, const void* record) {
    int32_t i = 0;
    for (void* r = list.Head; r; r = HeaderOf(r)->Next, ++i)
      if (r == record) return i;
    return -1;
  }
};

TEST_F(PathFilingTest, BinaryRoundTripKeepsEverythingAndSavesTheSameBytes) {
  PathHeader* path = FullPath();
  const std::vector<uint8_t> first = WriteBinary(path);
  PathHeader* copy = NewPath();
  ASSERT_EQ(ReadBinary(first, copy), 1);
  ExpectEqualPaths(path, copy);
  // Saving the copy covers filed values that ExpectEqualPaths does not look at, such as the
  // vertices of the controlling polyline.
  const std::vector<uint8_t> second = WriteBinary(copy);
  EXPECT_TRUE(second == first);
  // Read again into the same path (as undo does): it starts from empty.
  ASSERT_EQ(ReadBinary(second, copy), 1);
  ExpectEqualPaths(path, copy);
  // Records left over from the first read would be saved twice and make these bytes differ.
  EXPECT_TRUE(WriteBinary(copy) == first);
}

// A section's start point is the point read last before it; a section with
// none before it waits for its own first point, and a path without points
// files none.
TEST_F(PathFilingTest, SectionsTakeTheirStartFromThePointsBeforeThem) {
  for (const bool points : {true, false}) {
    SCOPED_TRACE(points);
    PathHeader* path = NewPath(library_, AddRigidTruck(library_).Vehicle);
    Steered(path, 1, 0.1);
    Steered(path, 1, -0.1);
    // Passing null as the point to keep drops the first point as well, which leaves the path with
    // none. Without that call the path has its first point and no more, as the two sections were
    // never driven.
    if (!points) DropPointsAfter(path, nullptr);
    ASSERT_EQ(Count(path->Points), points ? 1 : 0);
    PathHeader* copy = NewPath();
    ASSERT_EQ(ReadBinary(WriteBinary(path), copy), 1);
    ASSERT_EQ(Count(copy->Sections), 2);
    ASSERT_EQ(Count(copy->Points), points ? 1 : 0);
    EXPECT_EQ(FirstSection(copy)->StartPoint, FirstPoint(copy));
    EXPECT_EQ(NextSection(FirstSection(copy))->StartPoint, nullptr);
    EXPECT_EQ(FirstSection(copy)->Model, FirstModel(copy));
  }
}

// Contours are filed from the highest index down. The full path marks
// contours 0 and 2 (depths 100 and 300) and leaves 1 (depth 150) unmarked, so
// three are filed: 300, 150, 100 with their colours; its ground line files
// contour 2's two grounded stretches, none for contour 1, then contour 0's
// one. Read back, a record of two contours (70, then 80) fills contour 1 with
// 70 and contour 0 with 80, both marked, and leaves contour 2 empty.
TEST_F(PathFilingTest, ContoursAreFiledFromTheHighestDown) {
  PathHeader* path = FullPath();
  std::vector<uint8_t> bytes = WriteBinary(path);
  stream_test::RawBytes contours;
  // The record is the number of contours followed by depth and colour for each. The Valid mark has
  // no place in it, which is why whatever is filed reads back as marked.
  contours.Long(3).Long(300).Long(0x102032).Long(150).Long(0x0000FF).Long(100).Long(0x102030);
  // The record is found by its content, so the test does not depend on what is filed before it.
  // The position is used again below to replace it.
  auto at = std::search(bytes.begin(), bytes.end(), contours.bytes.begin(), contours.bytes.end());
  ASSERT_NE(at, bytes.end()) << "the contours are not filed from the highest down";
  stream_test::RawBytes grounded;
  // The number of contours comes first, then for each contour its number of stretches followed by
  // their start and end stations: 2 with 5 to 6 and 7 to 8, then 0, then 1 with 3 to 4.
  grounded.Long(3).Long(2).Double(5).Double(6).Double(7).Double(8).Long(0).Long(1).Double(3).Double(4);
  EXPECT_NE(std::search(bytes.begin(), bytes.end(), grounded.bytes.begin(), grounded.bytes.end()), bytes.end())
      << "the ground line's contours are not filed from the highest down";

  stream_test::RawBytes two;
  two.Long(2).Long(70).Long(0x70).Long(80).Long(0x80);
  // Erasing invalidates the old iterator, so the returned one is kept as the place to insert. The
  // ground line's own record still lists three contours; only the contour definitions shrink to
  // two.
  at = bytes.erase(at, at + static_cast<std::ptrdiff_t>(contours.bytes.size()));
  bytes.insert(at, two.bytes.begin(), two.bytes.end());
  PathHeader* copy = NewPath();
  ASSERT_EQ(ReadBinary(bytes, copy), 1);
  ASSERT_NE(copy->ClearanceData, nullptr);
  // With a count of two, the first pair read goes to index 1 and the second to index 0.
  const auto& read = copy->ClearanceData->Contours;
  EXPECT_EQ(read[1].Depth, 70);
  EXPECT_EQ(read[1].RGB, 0x70);
  EXPECT_EQ(read[1].Valid, 1);
  EXPECT_EQ(read[0].Depth, 80);
  EXPECT_EQ(read[0].RGB, 0x80);
  EXPECT_EQ(read[0].Valid, 1);
  EXPECT_EQ(read[2].Depth, 0);
  EXPECT_EQ(read[2].Valid, 0);
}

// A copy of a path's clearance results has records of its own: both paths
// drop theirs.
TEST_F(PathFilingTest, ClearanceResultsAreCopiedWhole) {
  PathHeader* path = FullPath();
  // The last contour holds a section too, so both ends of the contour range
  // carry something to copy.
  auto* source = static_cast<PathClearanceGroundLine*>(path->ClearanceData->GroundLines.Head);
  AddGrounded(&source->ContourSections[kClearanceContours - 1], 9.0, 10.0);
  PathHeader* other = NewPath(library_, AddRigidTruck(library_).Vehicle);
  ASSERT_EQ(CopyPathClearanceData(other, path), 1);
  ASSERT_NE(other->ClearanceData, nullptr);
  const auto lines = Records<PathClearanceGroundLine>(other->ClearanceData->GroundLines);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0], path->ClearanceData->GroundLines.Head);
  EXPECT_EQ(CountPLine(lines[0]->SurfaceProfile), 2);
  // Every contour's sections, with their stations: {3,4} in the first,
  // {5,6} and {7,8} in the third, {9,10} in the last.
  const std::vector<std::vector<std::pair<double, double>>> expected = {
      {{3.0, 4.0}}, {}, {{5.0, 6.0}, {7.0, 8.0}}, {}, {}, {{9.0, 10.0}}};
  // Ties the table to the number of contours. If that constant changes, the test stops here and
  // does not index past the end of the table.
  ASSERT_EQ(expected.size(), static_cast<size_t>(kClearanceContours));
  for (int32_t i = 0; i < kClearanceContours; ++i) {
    SCOPED_TRACE(i);
    const auto sections = Records<PathCrossSectionGroundedSection>(lines[0]->ContourSections[i]);
    ASSERT_EQ(sections.size(), expected[i].size());
    for (size_t k = 0; k < sections.size(); ++k) {
      // The stations must be equal but the records must not be the same ones. The source holds as
      // many sections as the table says, so k is in range there too.
      EXPECT_NE(sections[k], Records<PathCrossSectionGroundedSection>(source->ContourSections[i])[k]);
      EXPECT_EQ(sections[k]->StartStation, expected[i][k].first);
      EXPECT_EQ(sections[k]->EndStation, expected[i][k].second);
    }
  }
  const auto bodies = Records<PathClearanceUnitBody>(other->ClearanceData->UnitBodies);
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(Count(bodies[0]->Faces), 1);
  // Dropping the source first shows that the copy stands alone: a shared record would be gone by
  // the time the next line counts. The source pointers must not be used after this.
  Drop(path);
  EXPECT_EQ(Count(lines[0]->GroundedSections), 1);
}

TEST_F(PathFilingTest, JsonRoundTripKeepsEverythingAndSavesTheSameDocument) {
  PathHeader* path = FullPath();
  const orv::Dom first = WriteJson(path);
  PathHeader* copy = NewPath();
  ASSERT_EQ(ReadJson(first, copy), 1);
  ExpectEqualPaths(path, copy);
  // The sub-reports of the copy may be in a different order from the source, as Matching allows
  // for, yet the saved document has to be equal.
  EXPECT_TRUE(WriteJson(copy) == first);
}


// Only the path's first point files its two locations; a vertical-clearance
// path files five axle height adjustments in every unit entry of every
// point, any other path none (they read back as 0); a section files "Dummy"
// 1 and its controlling polyline only when the polyline has vertices, then
// always a closing "Dummy" 0.
TEST_F(PathFilingTest, FieldsFiledOnlyWhereTheyApply) {
  for (const bool vertical : {false, true}) {
    SCOPED_TRACE(vertical);
    PathHeader* path = NewPath(library_, AddPlainTractorAndTrailer(library_).Vehicle);
    Steered(path, 1, 0.1);
    PathSection* followed = Steered(path, 1, -0.1);
    sPLine::Add(&followed->ControllingPLine, 0.0, 0.0);
    sPLine::Add(&followed->ControllingPLine, 5.0, 1.0);
    Steered(path, 1, 0.05);
    ASSERT_EQ(RecalculatePath(path, nullptr, 0, 0, 0, 0), 1);
    // The value is set whether or not the path is a vertical-clearance one, so that reading back 0
    // in the other case means it was not filed. It has to follow the recalculation, which creates
    // the points.
    for (PathPoint* p = FirstPoint(path); p; p = NextPoint(p)) UnitLocationsOf(p)[1].AxleHeightAdjustment[4] = 0.5;
    path->VerticalClearance = vertical ? 1 : 0;
    const int32_t points = Count(path->Points);
    ASSERT_EQ(points, 13);  // the first point and four steps of 0.25 a section
    const orv::Dom document = WriteJson(path);
    // Counts how often a key occurs: the size if the search gives an array, 1 for a single value,
    // and 0 if the key is absent.
    const auto values = [&](const char* key) {
      const orv::Dom* found = document.find(key);
      return found ? static_cast<int32_t>(found->isArray() ? found->size() : 1) : 0;
    };
    EXPECT_EQ(values("Location"), 2);
    // Five adjustments for each of two units at 13 points make 130 values.
    EXPECT_EQ(values("AxleHeightAdjustment"), vertical ? 5 * 2 * points : 0);
    const orv::Dom* dummies = document.find("Dummy");
    ASSERT_NE(dummies, nullptr);
    ASSERT_EQ(dummies->size(), 6u);
    // Only the second section has a polyline, so there is a single 1, followed by that section's
    // closing 0. The sections account for four of the values (0, then 1 and 0, then 0); the other
    // two zeros belong to other records.
    const int64_t expected[] = {0, 0, 1, 0, 0, 0};
    for (size_t k = 0; k < 6; ++k) EXPECT_EQ((*dummies)[k].asInt(-1), expected[k]) << k;
    // The offset is filed along with the polyline, so it occurs once although there are three
    // sections.
    EXPECT_EQ(values("ControllingPLineStartOffset"), 1);

    PathHeader* copy = NewPath();
    // The counts above come from the JSON document; this goes through the binary stream, so both
    // forms are held to the same rule.
    ASSERT_EQ(ReadBinary(WriteBinary(path), copy), 1);
    EXPECT_EQ(UnitLocationsOf(LastPoint(copy))[1].AxleHeightAdjustment[4], vertical ? 0.5 : 0.0);
  }
}
}  // namespace
