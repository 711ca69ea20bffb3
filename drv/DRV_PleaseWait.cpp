/*
 * Ties the host's wait dialog to an object's lifetime; each call tests the shown flag first, so an
 * unshown indicator never touches the dialog.
 */
#include "drv/DRV_PleaseWait.h"

#include "Slots.h"

namespace {

constexpr int32_t kCountEvery = 64;

void CoreText(int32_t id, char16_t (&text)[256]) {
  // A failed lookup leaves an empty text, never an unset buffer.
  if (GetQZCoreString(id, text, sizeof text, nullptr, nullptr, nullptr, nullptr) != 1) text[0] = 0;
}

}  // namespace

DrivePleaseWait::DrivePleaseWait(bool shown, int32_t maximum) : shown_(shown) {
  if (!shown_) return;
  char16_t title[256];
  char16_t prompt[256];
  CoreText(10442, title);
  CoreText(10443, prompt);
  ShowPleaseWaitDialog(nullptr, title, prompt, maximum, 1);
}

DrivePleaseWait::~DrivePleaseWait() {
  if (shown_) KillPleaseWaitDialog();
}

bool DrivePleaseWait::Cancelling() const { return shown_ && IsPleaseWaitDialogCancelling() != 0; }

void DrivePleaseWait::Count(int32_t counter) const {
  // Counts 0, 64 and 128 update the dialog, 65 does not.
  if (shown_ && counter % kCountEvery == 0) UpdatePleaseWaitDialog(counter);
}
