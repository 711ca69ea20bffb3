// The runtime class dictionary.
#include <gtest/gtest.h>

#include "KovexTestSupport.h"

namespace {

TEST(ClassesTest, RegisteringANameTwiceGivesTheSameDescriptor) {
  KvRxClass* first = newKvRxClass(u"TestTwice", u"KvDbObject", 33, 55, 0, nullptr, u"TESTTWICE", u"APP");
  // The first registration settles what the second is compared with, so its arguments differ from
  // the later ones in parent, flags and both trailing names.
  ASSERT_NE(first, nullptr);
  // Other arguments change nothing: the dictionary keeps what it has.
  KvRxClass* second = newKvRxClass(u"TestTwice", u"KvDbEntity", 1, 2, 893, nullptr, u"OTHER", u"OTHERAPP");
  EXPECT_EQ(second, first);
  EXPECT_EQ(first->parentName(), u"KvDbObject");
  EXPECT_EQ(first->proxyFlags(), 0);
  EXPECT_EQ(first->dxfName(), u"TESTTWICE");
  // False tells the caller that the name was already taken and nothing was added.
  EXPECT_FALSE(kvrxRegisterClass(u"TestTwice", u"KvDbObject"));
  // The dictionary is shared by the whole test program, so a name left in it would still be found
  // by later tests.
  deleteKvRxClass(first);
}

TEST(ClassesTest, TheHierarchyLinksParentsByNameAndIsKindOfWalksIt) {
  // The child comes first; its parent is linked once it is registered.
  KvRxClass* child = newKvRxClass(u"TestChild", u"TestParent");
  // A parent name that is not registered yet leaves the link null instead of failing the
  // registration.
  EXPECT_EQ(child->myParent(), nullptr);
  KvRxClass* parent = newKvRxClass(u"TestParent", u"KvDbEntity");
  // Links are made here by looking up each parent name, which is why the child could be registered
  // before its parent.
  kvrxBuildClassHierarchy();
  EXPECT_EQ(child->myParent(), parent);
  EXPECT_EQ(parent->myParent(), KvDbEntity::desc());
  // The walk climbs from TestChild to TestParent, on to KvDbEntity and from there up to
  // KvDbObject.
  EXPECT_TRUE(child->isDerivedFrom(KvDbObject::desc()));
  EXPECT_FALSE(parent->isDerivedFrom(child));

  // The host's own classes are there from the start.
  for (const char16_t* name : {u"KvRxObject", u"KvDbObject", u"KvDbEntity", u"KvDbLine", u"KvDbGridSurface"})
    EXPECT_NE(kvrxClassDictionaryFind(name), nullptr) << platform::Utf16ToUtf8(name);
  KvDbLine line;
  EXPECT_TRUE(line.isKindOf(KvDbCurve::desc()));
  EXPECT_TRUE(line.isKindOf(KvDbEntity::desc()));
  EXPECT_FALSE(line.isKindOf(KvDbDictionary::desc()));
  // cast gives null for an object of another class, and also for a null pointer, so a caller tests
  // the result.
  EXPECT_EQ(KvDbCircle::cast(&line), nullptr);
  EXPECT_EQ(KvDbCurve::cast(&line), &line);
  EXPECT_EQ(KvDbEntity::cast(nullptr), nullptr);

  // A derived class goes; its parent stays.
  deleteKvRxClass(child);
  EXPECT_EQ(kvrxClassDictionaryFind(u"TestChild"), nullptr);
  EXPECT_EQ(kvrxClassDictionaryFind(u"TestParent"), parent);
  EXPECT_TRUE(kvrxIsClassRegistered(u"TestParent"));
  // The first deletion finds the class and answers true; the second finds nothing and answers
  // false.
  EXPECT_TRUE(kvrxDeleteClass(u"TestParent"));
  EXPECT_FALSE(kvrxDeleteClass(u"TestParent"));
}

TEST(ClassesTest, FindingIsCaseSensitive) {
  EXPECT_NE(kvrxClassDictionaryFind(u"KvDbEntity"), nullptr);
  EXPECT_EQ(kvrxClassDictionaryFind(u"kvdbentity"), nullptr);
  EXPECT_EQ(kvrxClassDictionaryFind(u"KVDBENTITY"), nullptr);
  EXPECT_FALSE(kvrxIsClassRegistered(u"kvDbEntity"));
}

TEST(ClassesTest, ACycleOfParentsDoesNotHang) {
  // Each class names the other as its parent, so the chain A, B, A never reaches a null parent and
  // a walk that stops only there would not end.
  KvRxClass* a = newKvRxClass(u"TestCycleA", u"TestCycleB");
  KvRxClass* b = newKvRxClass(u"TestCycleB", u"TestCycleA");
  kvrxBuildClassHierarchy();
  // KvDbObject lies outside the cycle, so the walk has to give up after going round.
  EXPECT_FALSE(a->isDerivedFrom(KvDbObject::desc()));
  EXPECT_TRUE(a->isDerivedFrom(b));
  deleteKvRxClass(a);
  deleteKvRxClass(b);
}

TEST(ClassesDeathTest, AbortPrintsItsTextAndEndsTheRun) {
  // EXPECT_EXIT runs the call in a child process, so ending the run does not end the tests; both
  // the exit code and the printed text must match.
  EXPECT_EXIT(kvrx_abort(u"Class mismatch"), testing::ExitedWithCode(kovex::kExitAbort), "Class mismatch");
}

}  // namespace
