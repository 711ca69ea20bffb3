// Users of libraries and standards files (struct id 114): the default users,
// the summary of a user list, sign-on and the release of a list.
#include <algorithm>

#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_Password.h"
#include "db/DB_Reference.h"

namespace {

// Handed with __LINE__ to the allocation, text and release calls below, so that each names its
// place.
constexpr char kSource[] = "..\\db\\DB_USERS";
// The maker's user: it stands for whoever made the library.
constexpr char16_t kOwnerUserName[] = u"BRDL";
constexpr int32_t kOwnerUserID = -1;
constexpr int32_t kUnnamedUserID = 1;

// Makes a user that is not yet in a list: the caller links it with AddToList. The same number goes
// into ID and UserID, and a null name leaves Name as the allocation gave it, which is how the
// unnamed user is made.
User* NewUser(void* owner, int32_t id, const char16_t* name, int32_t accessLevel) {
  auto* user = AllocateRecord<User>(kStructIdUser, kSource, __LINE__);
  if (!user) return nullptr;
  user->Header.Parent = owner;
  user->General.ID = id;
  user->General.UserID = id;
  user->General.DateStamp = GetDateStamp();
  user->General.TimeStamp = GetTimeStamp();
  if (name) CopyTosChar(kSource, __LINE__, &user->General.Name, name);
  user->AccessLevel = accessLevel;
  return user;
}

// Has the callback form that ReleaseListMemory takes; ReleaseUser calls it directly. It frees the
// texts and leaves the record itself to the caller.
int32_t ReleaseUserTexts(void* record) {
  auto* user = static_cast<User*>(record);
  DropComponentHeaderText(&user->General);
  CopyTosChar(kSource, __LINE__, &user->Password, nullptr);
  return 1;
}

// The name decides, not the ID, and case is ignored: a user called "brdl" with ID 5 counts as the
// maker too.
bool IsOwnerUser(const User* user) { return CompareTextNoCase(sCharPtr(user->General.Name), kOwnerUserName) == 0; }

// The first user with an empty name.
User* UnnamedUser(const LibraryFileDetails* library) {
  for (void* item = library->Users.Head; item; item = HeaderOf(item)->Next)
    if (sCharLen(static_cast<User*>(item)->General.Name) == 0) return static_cast<User*>(item);
  return nullptr;
}

}  // namespace

// Links the maker's user first, always with full access; readOnly lowers the unnamed user alone.
// If the second allocation fails the result is still 1, with just the maker in the list.
int32_t AddDefaultUserToUsersTable(void** head, void** tail, void* owner, int32_t readOnly) {
  if (!head || !tail) return -1;
  User* ownerUser = NewUser(owner, kOwnerUserID, kOwnerUserName, kAccessFull);
  if (!ownerUser) return -1;
  AddToList(ownerUser, head, tail);
  if (User* unnamed = NewUser(owner, kUnnamedUserID, nullptr, readOnly ? kAccessReadOnly : kAccessFull))
    AddToList(unnamed, head, tail);
  return 1;
}

// Example: the maker with full access and one other user with full access and no password give
// locked 0, bestLevel kAccessFull and passwordUsers 0. Give that other user a password and the
// results become 1, -1 and 1.
int32_t GetUserListDetails(User* firstUser, int32_t* locked, int32_t* bestLevel, int32_t* passwordUsers) {
  if (!firstUser) return -1;
  bool ownerHasFullAccess = false;
  int32_t others = 0;
  int32_t best = -1;
  int32_t withPassword = 0;
  for (void* item = firstUser; item; item = HeaderOf(item)->Next) {
    const auto* user = static_cast<const User*>(item);
    if (IsOwnerUser(user)) {
      ownerHasFullAccess = user->AccessLevel == kAccessFull;
      continue;
    }
    ++others;
    // A user with a password does not raise the best level, because that access is not free to
    // whoever opens the library.
    if (sCharLen(user->Password) > 0)
      ++withPassword;
    else
      best = std::max(best, user->AccessLevel);
  }
  // The maker locks the library unless some other user may edit it freely.
  if (locked) *locked = ownerHasFullAccess && !(others > 0 && best >= kAccessFull) ? 1 : 0;
  // Stays -1 when no user besides the maker is without a password.
  if (bestLevel) *bestLevel = best;
  if (passwordUsers) *passwordUsers = withPassword;
  return 1;
}

int32_t ReleaseUserList(User* firstUser) {
  if (firstUser) ReleaseListMemory(firstUser, ReleaseUserTexts, kSource, __LINE__);
  return 1;
}

int32_t ReleaseUser(User** user) {
  if (!user || !*user) return 1;
  ReleaseUserTexts(*user);
  // The record must leave its list before its memory goes, or its neighbours would point at freed
  // memory.
  RemoveFromList(*user);
  ReleaseMemory(*user, kSource, __LINE__);
  *user = nullptr;
  return 1;
}

// Signs on as the unnamed user. Without one the result is still 1, and CurrentUserID and
// AccessMode stay as they were.
int32_t SignOnLibraryUser(LibraryFileDetails* library) {
  if (!library) return -1;
  library->Modified = 0;
  const User* user = UnnamedUser(library);
  if (!user) return 1;
  library->CurrentUserID = user->General.ID;
  // A password must be given before the library may be read at all.
  if (sCharLen(user->Password) > 0)
    library->AccessMode = kAccessNone;
  else
    library->AccessMode = std::min(library->AccessMode, user->AccessLevel);
  return 1;
}

// Looks up the user that SignOnLibraryUser left in CurrentUserID. A wrong password leaves
// AccessMode untouched; a right one may raise it from kAccessNone, up to the lower of the
// requested mode and the user's own level.
int32_t GiveLibraryPassword(LibraryFileDetails* library, const char16_t* password, int32_t requestedMode) {
  if (!library) return -1;
  const User* signedOn = nullptr;
  for (void* item = library->Users.Head; item && !signedOn; item = HeaderOf(item)->Next)
    if (static_cast<User*>(item)->General.ID == library->CurrentUserID) signedOn = static_cast<User*>(item);
  if (!signedOn || !VerifyUserPassword(signedOn, password ? password : u"")) return -1;
  library->AccessMode = std::min(requestedMode, signedOn->AccessLevel);
  return 1;
}
