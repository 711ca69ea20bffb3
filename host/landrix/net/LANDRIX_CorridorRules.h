#pragma once
// The corridor rules of a roundabout that stand on their own: which
// road-surface line the roundel lines target, the names of a baseline and
// of the target parts, the frequencies a new region is applied with, and
// which of a baseline's targets takes the target object.
#include <cstdint>
#include <string>
#include <vector>

#include "host/landrix/net/LANDRIX_Corridors.h"
#include "kovex/kvdb.h"

namespace landrix {
struct Target;
}

// Road-surface lines of the island side of the roundel.
inline constexpr int32_t kLineRoundelApron = 2007;
inline constexpr int32_t kLineRoundelIsland = 2008;
inline constexpr int32_t kLineRoundelCentre = 2009;

// Assembly codes of the corridor's baselines.
inline constexpr int32_t kAssemblyRoundel = 40;
inline constexpr int32_t kAssemblyLane = 50;
inline constexpr int32_t kAssemblyCutFill = 60;

// Target types of the road-design host: surface, width, elevation.
inline constexpr int32_t kTargetSurface = 1;
inline constexpr int32_t kTargetWidth = 4;
inline constexpr int32_t kTargetElevation = 5;

// The line the roundel targets on the island side, from the apron width
// and the centre island's diameter (metres): the apron when it is wider
// than 1 m, else the island when its radius is over 1 cm, else the centre.
int32_t IslandSideLine(double apronWidth, double centreIslandDiameter);

// The names of the target parts, in lower case. Left-hand traffic is
// driving side 2.
std::u16string OffsidePrimaryTargetPartName();
std::u16string NearsidePrimaryTargetPartName();
std::u16string OffsideSecondaryTargetPartName(int32_t drivingSide);
std::u16string NearsideSecondaryTargetPartName(int32_t drivingSide);
std::u16string GetPrimaryTargetPartName(bool targetOutsideBaseLine);
std::u16string GetSecondaryTargetPartName(int32_t drivingSide, bool targetOutsideBaseLine);

// A baseline's name: the alignment's name without the roundabout's in
// front, trimmed; the whole name when nothing would remain.
std::u16string BaselineNameOf(const std::u16string& alignmentName, const std::u16string& roundaboutName);

// The frequencies of a new region: by unit system and assembly (the
// cut-and-fill assembly has its own); a roundel region along curves at most
// a thirty-second of its alignment's length.
CorridorFrequencies RegionFrequencies(bool metric, int32_t assemblyCode, double alignmentLength);

// Which of a baseline's targets (by index) takes the target object, or -1
// when none does: the targets of the type looked at from the last, by
// their display and subassembly names lower-cased ("display:subassembly").
// A name holding the primary part name decides (unless names are ignored):
// that target, or none when it already holds the object. Otherwise the
// first that is the only target of its type or holds the secondary name,
// and does not hold the object yet.
int32_t ChooseTarget(const std::vector<landrix::Target>& targets, int32_t type, bool ignoreNames,
                     const std::u16string& primary, const std::u16string& secondary, const KvDbObjectId& object);

// Which surface target (type 1, by index) of a cut-and-fill baseline takes
// the existing ground, or -1: the first, looked at from the last, that does
// not hold it yet, whatever its name and however many there are.
int32_t ChooseSurfaceTarget(const std::vector<landrix::Target>& targets, const KvDbObjectId& ground);
