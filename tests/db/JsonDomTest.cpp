// orv::Dom: representation, conversions, members and elements, equality.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "db/DB_JsonDom.h"

namespace orv {

// Reads the stored tag, which tells a text kept in place from one on the heap.
struct DomLayoutProbe {
  // type() reports kString for both layouts, so a check on where a text lives has to go through
  // internalType(), which tells kShortString from kString.
  static Dom::DomType Stored(const Dom& value) { return value.internalType(); }
};

}  // namespace orv

namespace {

using orv::Dom;
using orv::DomLayoutProbe;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

TEST(JsonDomTest, TextsUpToFifteenBytesAreKeptInPlace) {
  // The two texts sit on either side of the limit: 15 characters still fit in place, and the 16th
  // moves the text to the heap.
  const std::string fifteen = "abcdefghijklmno";
  const std::string sixteen = "abcdefghijklmnop";
  struct Case {
    Dom value;
    Dom::DomType stored;
    std::string text;
  } cases[] = {
      {Dom(fifteen), Dom::kShortString, fifteen},
      {Dom(fifteen.c_str()), Dom::kShortString, fifteen},
      {Dom(sixteen), Dom::kString, sixteen},
      {Dom(""), Dom::kShortString, ""},
      {Dom(std::string("ab\0cd", 5)), Dom::kShortString, "ab"},  // a text ends at its NUL
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.value.type(), Dom::kString);
    EXPECT_TRUE(c.value.isString());
    EXPECT_EQ(DomLayoutProbe::Stored(c.value), c.stored);
    EXPECT_EQ(c.value.asString(), c.text);
    EXPECT_EQ(c.value.textView(), c.text);
    // The copy has to choose the same layout as its source, which the tag shows; the equality
    // check alone would pass for either layout.
    const Dom copy(c.value);
    EXPECT_EQ(DomLayoutProbe::Stored(copy), c.stored);
    EXPECT_EQ(copy, c.value);
  }
  // The 24 bytes are 16 for the value and 8 for a 64-bit pointer. A further data member, or
  // padding from a stricter alignment, stops the build here.
  static_assert(sizeof(Dom) == 24, "16-byte value area and the parent pointer");
}

TEST(JsonDomTest, ConstructorsChooseTheKind) {
  EXPECT_TRUE(Dom().isNull());
  EXPECT_EQ(Dom(true).type(), Dom::kBool);
  EXPECT_EQ(Dom(-5).asInt(), -5);
  EXPECT_EQ(Dom(-5L).asInt(), -5);
  EXPECT_EQ(Dom(-5LL).asInt(), -5);
  // 4000000000 does not fit a signed 32-bit int. Passing through one would give 4000000000 -
  // 4294967296 = -294967296, so the unsigned value has to be widened directly to 64 bits.
  EXPECT_EQ(Dom(4000000000U).asInt(), 4000000000LL);          // zero-extended
  EXPECT_EQ(Dom(18446744073709551615ULL).asInt(), -1);        // the bits as signed
  EXPECT_EQ(Dom(1.5f).type(), Dom::kDouble);
  EXPECT_EQ(Dom(1.5f).asDouble(), 1.5);
  // A null pointer makes a text, not a null value. It reads as "" and the default "x" is not used,
  // because the default is for values that do not convert.
  const Dom noText(static_cast<const char*>(nullptr));
  EXPECT_EQ(noText.type(), Dom::kString);
  EXPECT_EQ(noText.asString("x"), "");
  EXPECT_EQ(noText, Dom(noText));
}

// Among the texts, just the exact lower-case "false" and the null pointer give false. "" gives
// true, although asString() returns "" for both an empty text and a null pointer. NaN gives false,
// unlike a plain C++ conversion to bool.
TEST(JsonDomTest, BoolConversions) {
  struct Case {
    const char* name;
    Dom value;
    bool expected;
  } cases[] = {
      {"empty text", Dom(""), true},
      {"false", Dom("false"), false},
      {"False", Dom("False"), true},
      {"true", Dom("true"), true},
      {"20 bytes", Dom("abcdefghijklmnopqrst"), true},
      {"no text", Dom(static_cast<const char*>(nullptr)), false},
      {"int 0", Dom(0), false},
      {"int 7", Dom(7), true},
      {"double NaN", Dom(kNaN), false},
      {"double 0.5", Dom(0.5), true},
  };
  for (const Case& c : cases) EXPECT_EQ(c.value.asBool(), c.expected) << c.name;
  // Kinds that do not convert give the default.
  EXPECT_TRUE(Dom().asBool(true));
  EXPECT_TRUE(Dom::Array().asBool(true));
  EXPECT_TRUE(Dom::Object().asBool(true));
}

// The default 77 is no case's converted value, so a result of 77 shows that the default was taken.
// 2^63 is one above kMax and must be clamped before a cast, which would be undefined; -2^63 is
// exactly kMin.
TEST(JsonDomTest, IntConversionsSaturateAndKeepTheDefaultForNaN) {
  struct Case {
    const char* name;
    Dom value;
    int64_t expected;
  } cases[] = {
      {"NaN", Dom(kNaN), 77},
      {"+inf", Dom(kInf), kMax},
      {"-inf", Dom(-kInf), kMin},
      {"1e300", Dom(1e300), kMax},
      {"-1e300", Dom(-1e300), kMin},
      {"2^63", Dom(9223372036854775808.0), kMax},
      {"-2^63", Dom(-9223372036854775808.0), kMin},
      {"-2.9 truncates", Dom(-2.9), -2},
      {"true", Dom(true), 1},
      {"text 12abc", Dom("12abc"), 12},
      {"text with blanks", Dom("  -42"), -42},
      {"text +5", Dom("+5"), 5},
      {"text abc", Dom("abc"), 77},
      {"empty text", Dom(""), 77},
      {"text too large", Dom("99999999999999999999"), kMax},
      {"text too small", Dom("-99999999999999999999"), kMin},
      {"long text", Dom("1234567890123456789 and more"), 1234567890123456789LL},
      {"null", Dom(), 77},
      {"array", Dom::Array(), 77},
  };
  for (const Case& c : cases) EXPECT_EQ(c.value.asInt(77), c.expected) << c.name;
}

TEST(JsonDomTest, DoubleFloatAndStringConversions) {
  // A text converts by its leading number, so "2.5x" gives 2.5. When no number leads, as in "x",
  // the default is returned.
  EXPECT_EQ(Dom("2.5x").asDouble(), 2.5);
  EXPECT_EQ(Dom(" 1e3").asDouble(), 1000.0);
  EXPECT_EQ(Dom("x").asDouble(-1), -1.0);
  EXPECT_EQ(Dom(true).asDouble(), 1.0);
  EXPECT_EQ(Dom(3).asDouble(), 3.0);
  EXPECT_EQ(Dom::Object().asDouble(4), 4.0);
  EXPECT_EQ(Dom("x").asFloat(2.5f), 2.5f);
  // asInt() clamps to the largest integer, but asFloat() lets a double beyond the float range
  // become an infinity of the same sign.
  EXPECT_EQ(Dom(1e300).asFloat(), std::numeric_limits<float>::infinity());
  EXPECT_EQ(Dom(-1e300).asFloat(), -std::numeric_limits<float>::infinity());

  EXPECT_EQ(Dom(-5).asString(), "-5");
  EXPECT_EQ(Dom(1.5).asString(), "1.50000000000000000");
  // Doubles print in fixed notation with 17 decimals. 1e20 therefore takes 21 digits, the point
  // and 17 decimals, 39 characters in all, and larger magnitudes take more.
  EXPECT_EQ(Dom(1e20).asString(), "100000000000000000000.00000000000000000");
  EXPECT_EQ(Dom(false).asString(), "false");
  EXPECT_EQ(Dom().asString("d"), "d");
  EXPECT_EQ(Dom::Array().asString("d"), "d");
  Dom object;
  object["a"] = Dom(1);
  EXPECT_EQ(object.asString("d"), "d");
  // The member with the empty key stands for the object's own text: with just "a" present the
  // default came back, and now asString() converts the 5 stored under "".
  object[""] = Dom(5);
  EXPECT_EQ(object.asString("d"), "5");
}

TEST(JsonDomTest, Equality) {
  // These two stay outside the table because a and b there are separate objects, and comparing a
  // value with itself needs one object on both sides.
  Dom nan(kNaN);
  Dom one(1);
  struct Case {
    const char* name;
    Dom a, b;
    bool equal;
  } cases[] = {
      {"1 = 1.0", Dom(1), Dom(1.0), true},
      {"2 = \"2\"", Dom(2), Dom("2"), true},
      {"\"2\" = 2", Dom("2"), Dom(2), true},
      {"2.5 = \" 2.5\"", Dom(2.5), Dom(" 2.5"), true},
      {"true = \"true\"", Dom(true), Dom("true"), true},
      {"\"true\" = true", Dom("true"), Dom(true), true},
      {"true = 1.0", Dom(true), Dom(1.0), true},
      {"true = 1", Dom(true), Dom(1), true},
      {"false = 0", Dom(false), Dom(0), true},
      {"\"abc\" != 0", Dom("abc"), Dom(0), false},
      {"0 != \"abc\"", Dom(0), Dom("abc"), false},
      {"\"nan\" != NaN", Dom("nan"), Dom(kNaN), false},
      {"NaN != NaN copy", Dom(kNaN), Dom(kNaN), false},
      {"null = null", Dom(), Dom(), true},
      {"null != 0", Dom(), Dom(0), false},
      {"\"\" != null", Dom(""), Dom(), false},
      {"texts", Dom("abc"), Dom("abc"), true},
      {"long texts", Dom("a text of twenty byte"), Dom("a text of twenty byte"), true},
      {"long number text = number", Dom("1234567890123.5000"), Dom(1234567890123.5), true},
      {"true != long text", Dom(true), Dom("true and more than 16"), false},
      {"[] = []", Dom::Array(), Dom::Array(), true},
      {"[] != {}", Dom::Array(), Dom::Object(), false},
  };
  // Both operators are checked for each row. "abc" against 0 guards against a failed conversion,
  // whose fallback of 0 would otherwise look like a match.
  for (const Case& c : cases) {
    EXPECT_EQ(c.a == c.b, c.equal) << c.name;
    EXPECT_EQ(c.a != c.b, !c.equal) << c.name;
  }
  // A shortcut that calls two operands equal because they share an address would break this: NaN
  // differs even from itself.
  EXPECT_FALSE(nan == nan);
  EXPECT_TRUE(one == one);
}

TEST(JsonDomTest, ObjectsCompareMemberByMemberInOrder) {
  Dom ab, ba;
  ab["a"] = Dom(1);
  ab["b"] = Dom("x");
  ba["b"] = Dom("x");
  ba["a"] = Dom(1);
  // Both objects hold the same members, but a/b against b/a differs because members are compared
  // position by position.
  EXPECT_NE(ab, ba);
  Dom abAgain;
  abAgain["a"] = Dom(1.0);
  abAgain["b"] = Dom("x");
  EXPECT_EQ(ab, abAgain);
  // Naming a missing key on a non-const object is enough to add it with a null value, so abAgain
  // now has three members against two.
  abAgain["c"];
  EXPECT_NE(ab, abAgain);

  Dom list, other;
  list.append(Dom(1));
  list.append(Dom("2"));
  other.append(Dom("1"));
  other.append(Dom(2.0));
  // Elements compare with the same loose rules as single values: 1 equals "1" and "2" equals 2.0.
  EXPECT_EQ(list, other);
  other.append();
  EXPECT_NE(list, other);
}

TEST(JsonDomTest, MemberAccessChangesTheKindWhereTheInterfaceSaysSo) {
  // A key on an array discards the array.
  Dom value;
  value.append(Dom(1));
  value["k"] = Dom(2);
  ASSERT_TRUE(value.isObject());
  ASSERT_EQ(value.size(), 1u);
  EXPECT_EQ(value.objects()[0].first, "k");

  // An index on null makes an array of nulls.
  Dom grown;
  // Writing index 3 fills 0 to 2 with nulls and makes the size 4. The size_t type picks the
  // overload for positions rather than the one for keys.
  grown[size_t{3}] = Dom(true);
  ASSERT_TRUE(grown.isArray());
  ASSERT_EQ(grown.size(), 4u);
  EXPECT_TRUE(grown[size_t{0}].isNull());
  EXPECT_TRUE(grown[size_t{3}].asBool());

  // Removing a key from an array leaves an empty object.
  Dom list;
  list.append(Dom(1));
  // The result is false since no member was removed, yet the call still changed the value: the
  // array and its element are gone. Check the kind first if the array must survive.
  EXPECT_FALSE(list.remove("k"));
  EXPECT_TRUE(list.isObject());
  EXPECT_EQ(list.size(), 0u);

  // Appending to a scalar replaces it by an array.
  Dom scalar(5);
  // The 5 is dropped, not carried over as the first element, so the result is [6] and not [5, 6].
  scalar.append(Dom(6));
  ASSERT_TRUE(scalar.isArray());
  ASSERT_EQ(scalar.size(), 1u);
  EXPECT_EQ(scalar[size_t{0}].asInt(), 6);
}

TEST(JsonDomTest, ConstAccessNeverChanges) {
  const Dom number(5);
  EXPECT_TRUE(number["k"].isNull());
  EXPECT_TRUE(number[size_t{0}].isNull());
  // A failed const lookup returns the shared null itself, so it neither allocates nor adds a
  // member. Comparing addresses proves that, where isNull() could not.
  EXPECT_EQ(&number["k"], &Dom::Null());
  EXPECT_FALSE(number.has("k"));
  EXPECT_EQ(number.find("k"), nullptr);
  EXPECT_TRUE(number.array().empty());
  EXPECT_TRUE(number.objects().empty());
  EXPECT_EQ(number.asInt(), 5);
  Dom list;
  list.append(Dom(1));
  // The const reference selects the const operator. The same index 1 on list itself would grow the
  // array to two elements.
  const Dom& view = list;
  EXPECT_TRUE(view[size_t{1}].isNull());
  EXPECT_EQ(view.size(), 1u);
}

TEST(JsonDomTest, MembersKeepInsertionOrderAndLookupsFindTheFirst) {
  Dom object;
  object["z"] = Dom(1);
  object["a"] = Dom(2);
  object["m"] = Dom(3);
  object.objects().emplace_back("a", Dom(9));  // a duplicate only through objects()
  ASSERT_EQ(object.size(), 4u);
  EXPECT_EQ(object.objects()[0].first, "z");
  EXPECT_EQ(object.objects()[2].first, "m");
  EXPECT_EQ(object["a"].asInt(), 2);
  ASSERT_NE(object.find("a"), nullptr);
  EXPECT_EQ(object.find("a")->asInt(), 2);
  EXPECT_EQ(object.find("A"), nullptr);  // keys are case-sensitive bytes
  EXPECT_TRUE(object.has(std::string("m")));

  // Removal by key takes the first match and stops. The order is now z, m, a, and the duplicate
  // holding 9 becomes the one that lookups find.
  EXPECT_TRUE(object.remove("a"));
  ASSERT_EQ(object.size(), 3u);
  EXPECT_EQ(object["a"].asInt(), 9);
  EXPECT_EQ(object.objects()[1].first, "m");
  EXPECT_TRUE(object.remove(size_t{0}));  // by position on an object
  EXPECT_EQ(object.objects()[0].first, "m");
  EXPECT_FALSE(object.remove(size_t{5}));

  Dom list;
  for (int i = 0; i < 4; ++i) list.append(Dom(i));
  // Later elements move down: 0, 1, 2, 3 becomes 0, 2, 3, so index 3 is out of range for the next
  // call and index 1 holds 2.
  EXPECT_TRUE(list.remove(size_t{1}));
  EXPECT_FALSE(list.remove(size_t{3}));
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[size_t{1}].asInt(), 2);
  Dom number(1);
  // Unlike removal by key, removal by position leaves a value of another kind as it was.
  EXPECT_FALSE(number.remove(size_t{0}));
  EXPECT_TRUE(number.isInt());
}

TEST(JsonDomTest, CopyIsDeepAndMoveExchanges) {
  Dom original;
  original["name"] = Dom("a long enough text for the heap");
  original["list"].append(Dom(1));
  Dom copy(original);
  copy["list"].append(Dom(2));
  copy["name"] = Dom("other");
  EXPECT_EQ(original["list"].size(), 1u);
  EXPECT_EQ(original["name"].asString(), "a long enough text for the heap");

  Dom moved(std::move(copy));
  EXPECT_TRUE(copy.isNull());  // NOLINT: the moved-from value is null by contract
  EXPECT_EQ(moved["list"].size(), 2u);

  Dom a(1), b("two");
  // The two values are swapped, so b ends up with a's former 1 instead of null. Code that needs an
  // empty source after a move assignment has to clear it itself.
  a = std::move(b);
  EXPECT_EQ(a.asString(), "two");
  EXPECT_EQ(b.asInt(), 1);  // NOLINT: move assignment exchanges

  Dom& self = a;
  // Assigning through an alias makes source and target one object. Releasing the old text before
  // copying the new one would lose "two".
  a = self;
  EXPECT_EQ(a.asString(), "two");
}

TEST(JsonDomTest, ParentsStayWithTheirValues) {
  Dom root, holder, value(3);
  value.setParent(&holder);
  EXPECT_EQ(value.parent(), &holder);
  // The parent belongs to the place a value occupies, not to its content: root has no parent, yet
  // value keeps &holder. A new copy starts with none.
  value = root;  // assignment takes the value only
  EXPECT_EQ(value.parent(), &holder);
  value = Dom(4);
  EXPECT_EQ(value.parent(), &holder);
  const Dom copy(value);
  EXPECT_EQ(copy.parent(), nullptr);
  EXPECT_EQ(Dom().parent(), nullptr);
}

TEST(JsonDomTest, SharedConstants) {
  EXPECT_TRUE(Dom::Null().isNull());
  EXPECT_TRUE(Dom::True().asBool());
  // Passing true as the default shows that the stored false is what comes back.
  EXPECT_FALSE(Dom::False().asBool(true));
  EXPECT_TRUE(Dom::Array().isArray());
  EXPECT_EQ(Dom::Array().size(), 0u);
  EXPECT_TRUE(Dom::Object().isObject());
  EXPECT_EQ(&Dom::Null(), &Dom::Null());
  EXPECT_EQ(Dom::Null().parent(), nullptr);
}

TEST(JsonDomTest, ToArrayAndToObjectKeepTheirOwnKind) {
  Dom list;
  list.append(Dom(1));
  list.toArray();
  EXPECT_EQ(list.size(), 1u);
  // Changing kind discards the elements, while asking for the kind a value already has, as
  // toArray() did above and the second toObject() does below, keeps them.
  list.toObject();
  EXPECT_TRUE(list.isObject());
  EXPECT_EQ(list.size(), 0u);
  list["k"] = Dom(1);
  list.toObject();
  EXPECT_EQ(list.size(), 1u);
}

}  // namespace
