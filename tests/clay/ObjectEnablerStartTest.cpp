/*
 * Drives the object enabler's entry point with load and unload messages, as a host would, and
 * checks the return code, the class registration and the engine's Settings pointer. A load either
 * brings up both the engine and the classes, or is refused with a message in the transcript and no
 * class registered.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "GlobalVariables.h"
#include "TestSupport.h"
#include "host/common/HOST_Services.h"
#include "kovex/host.h"
#include "kovex/kvrx.h"
#include "platform/folders.h"

extern "C" int32_t kvrxEntryPoint(int32_t message, void* packet);

namespace {

bool FailingCoreStart() { return false; }

TEST(ObjectEnablerStartTest, FailedCoreStartRefusesTheLoad) {
  testing_support::FakeServices services;
  services.hostPath = u"/opt/kovex/bin/kovex";
  kovex::ClearTranscript();
  SetObjectEnablerCoreStart(FailingCoreStart);
  KvRxAppPacket packet{nullptr};
  EXPECT_EQ(kvrxEntryPoint(kInitAppMsg, &packet), kRetError);
  // Removes the failing start again; the next test needs the real one in the same process.
  SetObjectEnablerCoreStart(nullptr);
  EXPECT_NE(kovex::Transcript().find(u"did not start"), std::u16string::npos);
  EXPECT_FALSE(kvrxIsClassRegistered(u"swpaPathData"));
}

TEST(ObjectEnablerStartTest, CoreStartBringsTheEngineUp) {
  testing_support::FakeServices services;
  testing_support::TempDir root;
  // Sends the user's folders to a temporary directory, so the start does not touch real settings.
  platform::SetKnownFolderRoot(root.path().u16string());
  services.hostPath = u"/opt/kovex/bin/kovex";
  KvRxAppPacket packet{nullptr};
  EXPECT_EQ(kvrxEntryPoint(kInitAppMsg, &packet), kRetOK);
  ASSERT_NE(Settings, nullptr);
  EXPECT_EQ(Settings->HostFlags & 1, 1);
  EXPECT_TRUE(kvrxIsClassRegistered(u"swpaPathData"));
  EXPECT_EQ(kvrxEntryPoint(kUnloadAppMsg, &packet), kRetOK);
  EXPECT_FALSE(kvrxIsClassRegistered(u"swpaPathData"));
  // Unloading removes the classes; the engine is taken down by this separate call, after which
  // Settings is null.
  EXPECT_EQ(ShutdownDbx(), 1);
  EXPECT_EQ(Settings, nullptr);
  EXPECT_EQ(kvrxEntryPoint(99, &packet), kRetOK);  // an unknown message is accepted
}

}  // namespace

namespace {

// Unlike the first test, this runs the real start and makes it fail partway, so there is something
// to undo.
TEST(ObjectEnablerStartTest, AClayStartThatFailsRefusesTheLoad) {
  testing_support::FakeServices services;
  services.hostPath = u"/opt/kovex/bin/kovex";
  testing_support::TempDir root;
  platform::SetKnownFolderRoot(root.path().u16string());
  // The user ini cannot be written: a folder stands where it should be.
  std::filesystem::create_directories(root.path() / "AppData/Roaming/Brindel/Pathora/Settings/ORV.INI");
  kovex::ClearTranscript();
  KvRxAppPacket packet{nullptr};
  EXPECT_EQ(kvrxEntryPoint(kInitAppMsg, &packet), kRetError);
  EXPECT_NE(kovex::Transcript().find(u"did not start"), std::u16string::npos);
  EXPECT_FALSE(kvrxIsClassRegistered(u"swpaPathData"));
  // The refused start took the engine down again.
  EXPECT_EQ(Settings, nullptr);
}

}  // namespace
