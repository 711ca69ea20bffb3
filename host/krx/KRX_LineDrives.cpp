#include "host/krx/KRX_LineDrives.h"

#include "FollowPts.h"
#include "host/krx/KRX_Input.h"
#include "sPoint.h"

namespace {

constexpr int32_t kPickLineToFollowPrompt = 414;
constexpr int32_t kCannotFollowError = 415;

}  // namespace

int32_t FollowEntity(PathHeader** path, VehicleSelection* vehicle) {
  if (!path) return -1;
  LinkedList points;
  sPoint picked{};
  int32_t option = 0;
  PathHeader* pickedPath = nullptr;
  int32_t result = UserSelectObjectToFollow(0, 0, nullptr, kPickLineToFollowPrompt, kCannotFollowError, &option,
                                            &points, &picked, &pickedPath, nullptr, nullptr);
  if (result != 1 || CountFollowPoints(&points) < 2) {
    ReleaseFollowPoints(&points);
    return result == 1 ? -1 : result;
  }
  result = GetFollowSettings(nullptr, *path);
  if (result == 1) {
    result = FollowPointList(path, vehicle, static_cast<FollowPts*>(points.Head), static_cast<FollowPts*>(points.Tail),
                             &picked);
  }
  ReleaseFollowPoints(&points);
  return result;
}
