/*
 * Tests of the grid that shows configuration items as rows: how a row's accepted characters,
 * length and range follow from the item's flags and bit field, how a committed value is clamped to
 * its nearest bound with one warning, and what a commit changes (item value, XML attribute,
 * modified and checksum flags, triggers, relayout). Further tests cover list and ulist rows, where
 * a ulist row is followed by its chosen option's items, the encoded word in a row's description,
 * the command-line path SetItemValue, agreement of grid, encoder and decoder, and a ulist's index
 * surviving save and reopen. GridTree and UlistProject pair a description with a RecordingHost
 * that collects warnings and relayouts.
 */
#include "core/eval/GridModel.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "EvalFixture.h"
#include "core/eval/Triggers.h"
#include "core/model/ProjectFile.h"
#include "support/TempDir.h"

namespace korvane {
namespace {

using test::EvalTree;
using test::RecordingHost;
using test::RowCaptions;

// Members are built after the EvalTree base, and host before grid, so grid receives a live
// description and host address.
struct GridTree : EvalTree {
  RecordingHost host;
  GridModel grid{desc, &host};
  explicit GridTree(const std::string& xml) : EvalTree(xml, true) {
    // Sets the warning prefix, so range warnings read "Range: " followed by the bounds.
    ctx.language.LoadFromXml(R"~(<language name="en-us"><text key="MAXMIN_Value_Notify">Range: </text></language>)~");
  }
  // Shows the named item's subtree in the grid, giving rows to its visible items.
  void Show(const std::string& name) { ShowItemInGrid(desc, &Item(name), grid); }
};

// Expected setup of one row: accepted characters, effective maximum length and the two range
// bounds.
struct InputCase {
  const char* attrs;
  const char* validChars;
  int maxLength;
  int64_t rangeMin;
  int64_t rangeMax;
};

class InputSetup : public ::testing::TestWithParam<InputCase> {};

// Each case is one editable item at address 0; shown under fn, its row must exist and accept
// typing.
TEST_P(InputSetup, ByFlag) {
  const InputCase& c = GetParam();
  GridTree t(std::string("<fn name=\"fn\"><item name=\"v\" edit=\"1\" addr=\"0\" disable=\"0\" ") + c.attrs + "/></fn>");
  t.Show("fn");
  GridRow* row = t.Item("v").gridRow;
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->validChars, c.validChars) << c.attrs;
  EXPECT_EQ(row->EffectiveMaxLength(), c.maxLength) << c.attrs;
  EXPECT_EQ(row->rangeMin, c.rangeMin) << c.attrs;
  EXPECT_EQ(row->rangeMax, c.rangeMax) << c.attrs;
  EXPECT_TRUE(row->allowTyping);
}

// One bit (3..3) gives 0..1; bits 0..3 give 0..15, or -8..7 signed; a signed byte without bits
// gives -128..127. Bits 4..40 of a 4-byte item stop at bit 31, so 28 bits give 0xFFFFFFF. min and
// max replace the 0..3 of bits 0..1. Hex length is 2 + 2*size: 4, 6, 10. A 3-byte number, bin,
// data and plain items report 0 for both bounds; bin, data and plain items also allow 100
// characters.
INSTANTIATE_TEST_SUITE_P(
    Cases, InputSetup,
    ::testing::Values(
        InputCase{"size=\"1\" number=\"1\" sbit=\"3\" ebit=\"3\"", "0123456789", 10, 0, 1},
        InputCase{"size=\"1\" number=\"1\" sbit=\"0\" ebit=\"3\"", "0123456789", 10, 0, 15},
        InputCase{"size=\"1\" signed=\"1\" sbit=\"0\" ebit=\"3\"", "-0123456789", 10, -8, 7},
        InputCase{"size=\"1\" number=\"1\" signed=\"1\"", "-0123456789", 10, -128, 127},
        // The range follows the bits the encoder stores, however wide the description's range.
        InputCase{"size=\"4\" number=\"1\" sbit=\"0\" ebit=\"0x7FFFFFFF\"", "0123456789", 10, 0, 0xFFFFFFFFll},
        InputCase{"size=\"4\" signed=\"1\" sbit=\"-2147483648\" ebit=\"2147483647\"", "-0123456789", 10,
                  INT32_MIN, INT32_MAX},
        InputCase{"size=\"4\" number=\"1\" sbit=\"4\" ebit=\"40\"", "0123456789", 10, 0, 0xFFFFFFF},
        InputCase{"size=\"4\" number=\"1\"", "0123456789", 10, 0, 0xFFFFFFFFll},
        InputCase{"size=\"1\" max=\"100\" min=\"10\" sbit=\"0\" ebit=\"1\"", "0123456789", 10, 10, 100},
        InputCase{"size=\"3\" number=\"1\"", "0123456789", 10, 0, 0},
        InputCase{"size=\"1\" hex=\"1\"", "0123456789abcdefABCDEFxX", 4, 0, 0xFF},
        InputCase{"size=\"2\" hex=\"1\"", "0123456789abcdefABCDEFxX", 6, 0, 0xFFFF},
        InputCase{"size=\"4\" hex=\"1\"", "0123456789abcdefABCDEFxX", 10, 0, 0xFFFFFFFFll},
        InputCase{"size=\"1\" bin=\"1\"", "01", 100, 0, 0},
        InputCase{"size=\"1\" data=\"1\"", "0123456789abcdefABCDEF ", 100, 0, 0},
        InputCase{"size=\"1\"", "", 100, 0, 0}));

// One commit: the item's attributes, the text typed, and the value and warning expected after it.
struct RangeCase {
  const char* attrs;
  const char* typed;
  const char* shown;      // the row's and the item's value afterwards
  const char* warning;    // empty: none
};

class RangeCheck : public ::testing::TestWithParam<RangeCase> {};

TEST_P(RangeCheck, AtTheEndOfEditing) {
  const RangeCase& c = GetParam();
  GridTree t(std::string("<fn name=\"fn\"><item name=\"v\" edit=\"1\" addr=\"0\" disable=\"0\" ") + c.attrs + "/></fn>");
  t.Show("fn");
  // CommitValue runs the range check and then the commit; the row, the item and the XML attribute
  // must all end on the shown value.
  t.grid.CommitValue(*t.Item("v").gridRow, c.typed);
  EXPECT_EQ(t.Item("v").gridRow->Value(), c.shown) << c.typed;
  EXPECT_EQ(t.Item("v").value, c.shown) << c.typed;
  EXPECT_EQ(t.Attr("v", "value"), c.shown) << c.typed;
  // At most one warning per commit, carrying the bounds as "min ~ max!".
  if (*c.warning) {
    ASSERT_EQ(t.host.warnings.size(), 1u) << c.typed;
    EXPECT_EQ(t.host.warnings[0], std::string("Range: ") + c.warning);
  } else {
    EXPECT_TRUE(t.host.warnings.empty()) << c.typed;
  }
}

// Hex shows 0x and two digits per byte, so size 2 pads "0x12" to "0x0012"; a sign makes hex input
// read as 0 without warning. Out-of-range values become the nearest bound; bin text stays as
// typed.
INSTANTIATE_TEST_SUITE_P(
    Cases, RangeCheck,
    ::testing::Values(RangeCase{"size=\"1\" number=\"1\" sbit=\"3\" ebit=\"3\"", "1", "1", ""},
                      RangeCase{"size=\"1\" number=\"1\" sbit=\"3\" ebit=\"3\"", "2", "1", "0 ~ 1!"},
                      RangeCase{"size=\"1\" number=\"1\" sbit=\"0\" ebit=\"3\"", "20", "15", "0 ~ 15!"},
                      RangeCase{"size=\"1\" signed=\"1\" sbit=\"0\" ebit=\"3\"", "-8", "-8", ""},
                      // Below the range is the lowest value, above it the highest: never the far bound.
                      RangeCase{"size=\"1\" signed=\"1\" sbit=\"0\" ebit=\"3\"", "-9", "-8", "-8 ~ 7!"},
                      RangeCase{"size=\"1\" signed=\"1\" sbit=\"0\" ebit=\"3\"", "8", "7", "-8 ~ 7!"},
                      RangeCase{"size=\"1\" hex=\"1\"", "ff", "0xFF", ""},
                      RangeCase{"size=\"1\" hex=\"1\"", "1ff", "0xFF", "0 ~ 255!"},
                      RangeCase{"size=\"2\" hex=\"1\"", "0x12", "0x0012", ""},
                      RangeCase{"size=\"1\" hex=\"1\"", "-1", "0x00", ""},  // no sign in hexadecimal
                      RangeCase{"size=\"2\" hex=\"1\"", "+5", "0x0000", ""},
                      RangeCase{"size=\"1\" max=\"100\" min=\"10\"", "5", "10", "10 ~ 100!"},
                      RangeCase{"size=\"1\" max=\"100\" min=\"10\"", "101", "100", "10 ~ 100!"},
                      RangeCase{"size=\"1\" max=\"100\" min=\"10\"", "-5", "10", "10 ~ 100!"},
                      RangeCase{"size=\"1\" bin=\"1\"", "101", "101", ""}));

// Committing a value outside the range leaves everything exactly as
// committing the bound it gives way to: the bound's trigger runs (a reset
// that only a 0 asks for does not happen), the items' states and the XML
// attributes follow the bound. Against a second tree where the bound itself
// was typed.
TEST(GridModel, AValueOutsideTheRangeCommitsAsTheBoundItGivesWayTo) {
  // v is clamped to 1..10; its trigger acts on x, and z's default 42 applies only under v(10) when
  // update(all) refreshes.
  const char* xml = R"~(<fn name="fn">
    <item name="v" edit="1" number="1" addr="0" size="1" min="1" max="10" value="5" disable="0" trigger="valid(x)update(all)"/>
    <item name="x" edit="1" addr="1" size="1" value="7" disable="0"/>
    <item name="z" edit="1" addr="2" size="1" value="0" disable="0" default="42" defaultCondition="v(10)"/>
  </fn>)~";
  struct Case {
    const char* typed;
    const char* kept;
    const char* z;  // the default that follows v(10) on update(all)
  };
  // 0 and -3 fall below the range and keep 1, so z stays 0; 20 keeps 10, and the refresh then
  // gives z its default 42.
  for (const Case& c : {Case{"0", "1", "0"}, Case{"20", "10", "42"}, Case{"-3", "1", "0"}}) {
    SCOPED_TRACE(c.typed);
    // out receives the typed value, bound the kept value directly; both trees must end the same.
    GridTree out(xml), bound(xml);
    out.Show("fn");
    bound.Show("fn");
    out.grid.CommitValue(*out.Item("v").gridRow, c.typed);
    bound.grid.CommitValue(*bound.Item("v").gridRow, c.kept);
    // Only the out-of-range commit warns.
    ASSERT_EQ(out.host.warnings.size(), 1u);
    EXPECT_TRUE(bound.host.warnings.empty());
    EXPECT_EQ(out.Item("v").value, c.kept);
    EXPECT_EQ(out.Item("x").value, "7") << "the trigger of the value kept, not of the one typed";
    EXPECT_EQ(out.Item("z").value, c.z) << "the refresh saw the value kept";
    for (const char* name : {"v", "x", "z"}) {
      EXPECT_EQ(out.Item(name).value, bound.Item(name).value) << name;
      EXPECT_EQ(out.Item(name).disable, bound.Item(name).disable) << name;
      EXPECT_EQ(out.Item(name).gridRow->Value(), bound.Item(name).gridRow->Value()) << name;
      EXPECT_EQ(out.Item(name).gridRow->IsEnabled(), bound.Item(name).gridRow->IsEnabled()) << name;
    }
    // Saving both documents compares every XML attribute at once.
    std::ostringstream a, b;
    out.desc.document.save(a);
    bound.desc.document.save(b);
    EXPECT_EQ(a.str(), b.str()) << "the attributes follow the bound";
    EXPECT_EQ(out.desc.modified, bound.desc.modified);
  }
}

// A kept value the row shows already commits nothing, as when it is typed;
// a value shown out of range (from a file) is committed as its bound once
// editing ends.
TEST(GridModel, TheRangeCheckOfAValueAlreadyShown) {
  GridTree t(R"~(<fn name="fn">
    <item name="v" edit="1" number="1" addr="0" size="1" min="1" max="10" value="10" disable="0" trigger="valid(x)"/>
    <item name="x" edit="1" addr="1" size="1" value="7" disable="0"/>
  </fn>)~");
  t.Show("fn");
  // 99 is clamped to 10, which the row already shows, so nothing is committed though it warns.
  t.grid.CommitValue(*t.Item("v").gridRow, "99");
  EXPECT_EQ(t.host.warnings.size(), 1u);
  EXPECT_EQ(t.desc.modified, 0) << "10 was there already";
  EXPECT_EQ(t.Item("v").gridRow->Value(), "10");

  // Puts 0 in row and item directly, as a value loaded from a file would be, without a range
  // check.
  t.Item("v").gridRow->SetValue("0");
  t.Item("v").value = "0";
  // EndEdit checks the shown value: 0 becomes 1 and is committed as if typed, changing the
  // attribute and the modified flag.
  t.grid.EndEdit(*t.Item("v").gridRow);
  EXPECT_EQ(t.host.warnings.size(), 2u);
  EXPECT_EQ(t.Item("v").value, "1");
  EXPECT_EQ(t.Attr("v", "value"), "1");
  EXPECT_EQ(t.desc.modified, 1);
  EXPECT_EQ(t.Item("x").value, "7") << "committed as 1, which resets nothing";
}

TEST(GridModel, CommitUpdatesItemElementFlagsAndRunsTheTrigger) {
  // e has no value attribute and its trigger disables o; l's hidden option sits at position 1.
  GridTree t(R"~(<fn name="fn">
    <item name="e" edit="1" addr="0" size="1" disable="0" trigger="disable(o)"/>
    <item name="o" edit="1" addr="1" size="1" disable="0"/>
    <item name="l" list="1" addr="2" size="1" disable="0">
      <item name="l0" value="5"/><item name="hidden" visible="0" value="6"/><item name="l2" value="7"/>
    </item>
  </fn>)~");
  t.Show("fn");
  ASSERT_EQ(t.desc.modified, 0);
  // Cleared so the test sees the commit set it again.
  t.desc.checksumDirty = 0;
  GridRow* e = t.Item("e").gridRow;
  EXPECT_FALSE(e->IsModified());
  // The first commit on e marks the description modified and its checksum stale, adds e's value
  // attribute, marks the row modified, runs e's trigger and asks the host for one relayout.
  t.grid.CommitValue(*e, "12");
  EXPECT_EQ(t.desc.modified, 1);
  EXPECT_EQ(t.desc.checksumDirty, 1);
  EXPECT_EQ(t.Attr("e", "value"), "12");  // added by the commit
  EXPECT_TRUE(e->IsModified());
  EXPECT_EQ(t.Item("o").disable, 1);
  EXPECT_FALSE(t.Item("o").gridRow->IsEnabled());
  // changingItem is back to null once the trigger has run.
  EXPECT_EQ(t.ctx.changingItem, nullptr);
  EXPECT_EQ(t.host.relayouts, 1);
  // A hidden option is not offered; the third child keeps its position 2.
  GridRow* l = t.Item("l").gridRow;
  EXPECT_EQ(l->options, (std::vector<std::string>{"l0", "l2"}));
  // A list row takes no typing, so only an offered option can be chosen.
  EXPECT_FALSE(l->allowTyping);
  // index counts all children, hidden ones too: l2 is child 2.
  t.grid.CommitValue(*l, "l2");
  EXPECT_EQ(t.Item("l").index, 2);
  EXPECT_EQ(t.Attr("l", "index"), "2");
  // A text that is no option leaves the index as it was.
  t.grid.CommitValue(*l, "nothing");
  EXPECT_EQ(t.Item("l").index, 2);
}

TEST(GridModel, HiddenItemsAndBoundCounts) {
  // g's count is bound to n: only the first n of its five children get rows; hid is hidden and
  // gets none.
  GridTree t(R"~(<fn name="fn">
    <item name="n" edit="1" addr="0" size="1" value="2" disable="0" trigger="update(g)"/>
    <item name="g" maxcountbind="n"><item name="a" edit="1" addr="1" size="1"/><item name="b" edit="1" addr="2" size="1"/>
      <item name="c" edit="1" addr="3" size="1"/><item name="d" edit="1" addr="4" size="1"/><item name="e" edit="1" addr="5" size="1"/></item>
    <item name="hid" edit="1" addr="6" size="1" visible="0"/>
  </fn>)~");
  t.Show("fn");
  // Captions are indented two spaces per level below the shown item.
  EXPECT_EQ(RowCaptions(t.grid), (std::vector<std::string>{"fn", "  n", "  g", "    a", "    b"}));
  EXPECT_EQ(t.Item("hid").gridRow, nullptr);
  // n's trigger update(g) re-counts g's rows after each commit: 4, then 1.
  t.grid.CommitValue(*t.Item("n").gridRow, "4");
  EXPECT_EQ(t.Item("g").gridRow->SubRowCount(), 4u);
  t.grid.CommitValue(*t.Item("n").gridRow, "1");
  EXPECT_EQ(t.Item("g").gridRow->SubRowCount(), 1u);
  // Rows dropped with the count clear their items' gridRow pointers.
  EXPECT_EQ(t.Item("b").gridRow, nullptr);  // the removed row is no longer the item's
}

// A group holding ulist u, whose options o0 and o1 carry items; o1 holds a nested ulist iu whose
// chosen option i0 carries q.
const char* kUlistXml = R"~(<fn name="fn">
  <item name="grp">
    <item name="first" edit="1" addr="0" size="1" disable="0"/>
    <item name="u" ulist="1" addr="1" size="1" disable="0" value="o0">
      <item name="o0"><item name="p0a" edit="1" addr="2" size="1"/><item name="p0b" edit="1" addr="3" size="1"/></item>
      <item name="o1"><item name="p1a" edit="1" addr="4" size="1"/>
        <item name="iu" ulist="1" addr="5" size="1" value="i0" disable="0">
          <item name="i0"><item name="q" edit="1" addr="6" size="1"/></item><item name="i1"/></item></item>
    </item>
    <item name="last" edit="1" addr="7" size="1"/>
  </item>
</fn>)~";

TEST(GridModel, UlistRowsFollowTheSelectedOptionUnderAGroup) {
  GridTree t(kUlistXml);
  t.Show("grp");
  // The chosen option's items appear at u's own level and the option itself gets no row.
  EXPECT_EQ(RowCaptions(t.grid), (std::vector<std::string>{"grp", "  first", "  u", "  p0a", "  p0b", "  last"}));
  // Kept so the test can check that p0a's row is dropped after the switch.
  ConfigItem* p0a = &t.Item("p0a");
  t.grid.CommitValue(*t.Item("u").gridRow, "o1");
  EXPECT_EQ(t.Item("u").index, 1);
  // Choosing o1 brings p1a and iu, and iu's chosen option i0 brings q, all at one level.
  EXPECT_EQ(RowCaptions(t.grid), (std::vector<std::string>{"grp", "  first", "  u", "  p1a", "  iu", "  q", "  last"}));
  EXPECT_EQ(p0a->gridRow, nullptr);
  // Going back removes the nested ulist's option rows as well.
  t.grid.CommitValue(*t.Item("u").gridRow, "o0");
  EXPECT_EQ(RowCaptions(t.grid), (std::vector<std::string>{"grp", "  first", "  u", "  p0a", "  p0b", "  last"}));
  EXPECT_EQ(t.Item("q").gridRow, nullptr);
}

TEST(GridModel, UlistRowsFollowTheSelectedOptionAtTheTopLevel) {
  GridTree t(kUlistXml);
  t.Show("u");
  // Shown at the top level, u's option items sit unindented beside it.
  EXPECT_EQ(RowCaptions(t.grid), (std::vector<std::string>{"u", "p0a", "p0b"}));
  t.grid.CommitValue(*t.Item("u").gridRow, "o1");
  EXPECT_EQ(RowCaptions(t.grid), (std::vector<std::string>{"u", "p1a", "iu", "q"}));
  EXPECT_EQ(t.Item("o0").loadedValue, "0");  // positions stand in for missing option values
  EXPECT_EQ(t.Item("o1").loadedValue, "1");
}

TEST(GridModel, DescriptionShowsTheEncodedWord) {
  // A 2-byte word at 0x10 built of two byte fields, a 3-byte item, and a 2-byte item without addr.
  GridTree t(R"~(<fn name="fn">
    <item name="w" addr="0x10" size="2" descript="word">
      <item name="lo" edit="1" sbit="0" ebit="7" value="0x34" descript="low"/>
      <item name="hi" edit="1" sbit="8" ebit="15" value="0x12"/>
    </item>
    <item name="odd" edit="1" addr="0x20" size="3" descript="odd"/>
    <item name="nowhere" edit="1" size="2" descript="none"/>
  </fn>)~");
  t.Show("fn");
  GridRow& lo = *t.Item("lo").gridRow;
  // Selecting a row fills its description with the item's descript text, a newline, and for an
  // addressed word its encoded data.
  t.grid.OnChangeSelection(&lo);
  // lo holds 0x34 in bits 0..7 and hi 0x12 in bits 8..15, so the enclosing word reads 0x1234.
  EXPECT_EQ(lo.description, "low\ndata=0x1234");
  t.grid.OnChangeSelection(t.Item("odd").gridRow);
  // A size of 3 shows no data line, only the newline.
  EXPECT_EQ(t.Item("odd").gridRow->description, "odd\n");
  t.grid.OnChangeSelection(t.Item("nowhere").gridRow);  // a word without an address shows no data
  EXPECT_EQ(t.Item("nowhere").gridRow->description, "none\n");
  EXPECT_EQ(t.ctx.scratch.size(), kImageSize);
}

TEST(GridModel, SelectionAndTheCommandLineSet) {
  GridTree t(R"~(<fn name="fn">
    <item name="s" setable="1">
      <item name="inner"><item name="v" edit="1" addr="0" size="1" number="1" disable="0"/></item>
    </item>
    <item name="off" edit="1" addr="1" size="1" disable="1"/>
    <item name="l" list="1" addr="2" size="1" disable="0"><item name="A"/><item name="B"/></item>
    <item name="hidden" visible="0"><item name="h" edit="1" addr="3" size="1" disable="0"/></item>
  </fn>)~");
  // v's nearest tree node is s, the setable item, not inner.
  EXPECT_EQ(NearestTreeNode(t.Item("v")), &t.Item("s"));
  SetValueProblem problem;
  // Without a prior Show, SetItemValue commits and makes the nearest tree node current.
  EXPECT_TRUE(SetItemValue(t.desc, t.grid, t.Item("v"), "200", &problem));
  EXPECT_EQ(t.Item("v").value, "200");
  EXPECT_EQ(t.desc.currentItem, &t.Item("s"));
  // A size-1 number ranges 0..255; 300 is clamped with one warning and the call still succeeds.
  EXPECT_TRUE(SetItemValue(t.desc, t.grid, t.Item("v"), "300", &problem));
  EXPECT_EQ(t.Item("v").value, "255");  // the range check ran
  EXPECT_EQ(t.host.warnings.size(), 1u);
  // Each refusal returns false and names its reason: a character the row does not accept, a
  // disabled item, an unknown option, an item under a hidden parent that has no row.
  EXPECT_FALSE(SetItemValue(t.desc, t.grid, t.Item("v"), "12a", &problem));
  EXPECT_EQ(problem, SetValueProblem::NotTypable);
  EXPECT_FALSE(SetItemValue(t.desc, t.grid, t.Item("off"), "1", &problem));
  EXPECT_EQ(problem, SetValueProblem::Disabled);
  EXPECT_FALSE(SetItemValue(t.desc, t.grid, t.Item("l"), "C", &problem));
  EXPECT_EQ(problem, SetValueProblem::NoSuchOption);
  EXPECT_TRUE(SetItemValue(t.desc, t.grid, t.Item("l"), "B", &problem));
  EXPECT_EQ(t.Item("l").index, 1);
  EXPECT_FALSE(SetItemValue(t.desc, t.grid, t.Item("h"), "1", &problem));
  EXPECT_EQ(problem, SetValueProblem::NoRow);
  // A group item without a value is refused as well.
  EXPECT_FALSE(SetItemValue(t.desc, t.grid, t.Item("inner"), "1", &problem));

  // Showing the root clears every row and the current item.
  ShowItemInGrid(t.desc, t.desc.root.get(), t.grid);
  EXPECT_EQ(t.desc.currentItem, nullptr);
  EXPECT_TRUE(t.grid.Rows().empty());
  EXPECT_EQ(t.Item("l").gridRow, nullptr);
}

// The command line commits exactly as the grid: a value the row already
// shows commits nothing (no trigger, no modified flag), and the end of
// editing still checks the range (whose replacement is a commit).
TEST(GridModel, TheCommandLineSetCommitsNothingThatIsUnchanged) {
  // l starts on B by index 1; v's file value 300 lies above the byte range.
  GridTree t(R"~(<fn name="fn">
    <item name="l" list="1" addr="0" size="1" index="1" disable="0">
      <item name="A" value="0" trigger="enable(o)"/><item name="B" value="1" trigger="disable(o)"/>
    </item>
    <item name="o" edit="1" addr="1" size="1" disable="0"/>
    <item name="v" edit="1" addr="2" size="1" number="1" value="300" disable="0"/>
  </fn>)~");
  SetValueProblem problem;
  // B is what l shows already, so nothing is committed and B's trigger does not run.
  ASSERT_TRUE(SetItemValue(t.desc, t.grid, t.Item("l"), "B", &problem));
  EXPECT_EQ(t.desc.modified, 0);
  EXPECT_EQ(t.Item("o").disable, 0) << "the trigger of B did not run";
  ASSERT_TRUE(SetItemValue(t.desc, t.grid, t.Item("v"), "300", &problem));
  EXPECT_EQ(t.Item("v").value, "255") << "the range check ran";
  EXPECT_EQ(t.host.warnings.size(), 1u);
  EXPECT_EQ(t.desc.modified, 1) << "the value kept is not the file's";

  // Reset so that the change to A is seen.
  t.desc.modified = 0;
  ASSERT_TRUE(SetItemValue(t.desc, t.grid, t.Item("l"), "A", &problem));
  EXPECT_EQ(t.desc.modified, 1);
  // Back to B is now a change, so B's trigger runs.
  ASSERT_TRUE(SetItemValue(t.desc, t.grid, t.Item("l"), "B", &problem));
  EXPECT_EQ(t.Item("o").disable, 1) << "a change runs the trigger";
}

// A value the grid accepts reaches the image and reads back from it, however
// wide a range the description gives: grid, encoder and decoder agree.
TEST(GridModel, ACommittedValueReachesTheImageWhateverTheBitRange) {
  // Three bit ranges for a 4-byte number: one far past 32 bits, one with a negative start, and
  // bits 0..31.
  for (const char* range : {R"(sbit="0" ebit="0x7FFFFFFF")", R"(sbit="-2147483648" ebit="2147483647")",
                            R"(sbit="0" ebit="31")"}) {
    GridTree t(std::string(R"(<fn name="fn"><item name="x" edit="1" number="1" addr="0" size="4" disable="0" )") +
               range + "/></fn>");
    SetValueProblem problem = SetValueProblem::None;
    ASSERT_TRUE(SetItemValue(t.desc, t.grid, t.Item("x"), "7", &problem)) << range;
    EXPECT_EQ(t.Item("x").value, "7") << range;
    EXPECT_TRUE(t.host.warnings.empty()) << range;
    // The 0xEE fill shows that all four bytes are written, not only the low one.
    uint8_t image[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    EncodeItems(t.desc.root.get(), image, sizeof image, true, t.ctx);
    // 7 is stored low byte first.
    EXPECT_EQ(std::vector<uint8_t>(image, image + 4), (std::vector<uint8_t>{7, 0, 0, 0})) << range;
    // A changed image byte decodes to 9 under each range.
    image[0] = 9;
    t.grid.Clear();
    DecodeItems(t.desc.root.get(), image, sizeof image, t.ctx);
    EXPECT_EQ(t.Item("x").value, "9") << range;
  }
}

TEST(GridModel, ReadsFireTriggersOnlyForShownLists) {
  GridTree t(R"~(<fn name="fn">
    <item name="l" list="1" addr="0" size="1" disable="0"><item name="A" value="0"/><item name="B" value="1" trigger="disable(o)"/></item>
    <item name="o" edit="1" addr="1" size="1" disable="0"/>
  </fn>)~");
  // Before Show, l has no row, so the read sets its value without running B's trigger.
  SetRawValue(t.Item("l"), 1, t.ctx);
  EXPECT_EQ(t.Item("o").disable, 0);
  t.Show("fn");
  // Index back to 0, so the read of 1 is a change on a shown list.
  t.Item("l").index = 0;
  // With its row shown, the read selects B, runs its trigger, updates the row and resets
  // changingItem.
  SetRawValue(t.Item("l"), 1, t.ctx);
  EXPECT_EQ(t.Item("o").disable, 1);
  EXPECT_EQ(t.Item("l").gridRow->Value(), "B");
  EXPECT_EQ(t.ctx.changingItem, nullptr);
}

// Option texts follow index, a position among all children, also when an
// option before it is hidden from the drop-down list.
TEST(GridModel, ReadsAndForcesShowTheOptionOfTheIndex) {
  // The hidden option sits at position 1, so C is child 2.
  GridTree t(R"~(<fn name="fn">
    <item name="l" list="1" addr="0" size="1" disable="0">
      <item name="A" value="0"/><item name="hidden" visible="0" value="1"/><item name="C" value="2"/>
    </item>
    <item name="e" edit="1" addr="1" size="1" trigger="l(2)"/>
  </fn>)~");
  t.Show("fn");
  // Raw 2 picks child 2, C, though the drop-down offers only A and C.
  SetRawValue(t.Item("l"), 2, t.ctx);
  EXPECT_EQ(t.Item("l").index, 2);
  EXPECT_EQ(t.Item("l").gridRow->Value(), "C");
  t.grid.CommitValue(*t.Item("l").gridRow, "A");
  EXPECT_EQ(t.Item("l").index, 0);
  // ForceValue with 2 picks C by position, updating both the item and its row.
  ForceValue(t.Item("l"), {"2"});
  EXPECT_EQ(t.Item("l").value, "C");
  EXPECT_EQ(t.Item("l").gridRow->Value(), "C");
}

TEST(GridModel, RegistersInTheContext) {
  // A GridModel puts itself in ctx.grid when built and clears it when destroyed.
  EvalTree t("<fn name=\"fn\"/>");
  {
    GridModel grid(t.desc, nullptr);
    EXPECT_EQ(t.ctx.grid, &grid);
  }
  EXPECT_EQ(t.ctx.grid, nullptr);
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

// A ulist saved and reopened shows the option its image encodes, whatever
// changed its index: a commit in the grid, a read from the device, a
// trigger's forced value or a default. A project whose value and index
// disagree (written before they were kept together) opens on the option the
// index names, the one that is encoded.
struct UlistProject : testing::Test {
  // Owns its context and description; each Open builds a new description and grid.
  test::TempDir dir;
  CoreContext ctx;
  test::RecordingHost host;
  // desc is declared before grid, which is built from *desc.
  std::unique_ptr<ChipDescription> desc = std::make_unique<ChipDescription>(ctx);
  std::unique_ptr<GridModel> grid = std::make_unique<GridModel>(*desc, &host);

  // Item behaviours go into the context before any description is opened in it.
  UlistProject() { InstallItemBehaviours(ctx); }

  // mode is a ulist at addr 0 under grp, after sw, whose option force triggers mode(1); mode's
  // options pd and qc carry the items at addrs 1 and 2. The caller's text opens mode's element.
  static std::string Xml(const char* mode) {
    return std::string(R"~(<?xml version="1.0"?>
<config name="U">
	<fn chipType="1" funcType="0" confStart="0" confEnd="0xFF">
		<item name="grp" caption="Group">
			<item name="sw" caption="Switch" list="1" addr="3" size="1" index="0" disable="0">
				<item name="keep" value="0"/><item name="force" value="1" trigger="mode(1)"/>
			</item>
			)~") + mode + R"~(
				<item name="pd" caption="PD" value="0"><item name="pdv" caption="PD volts" edit="1" addr="1" size="1" value="5" disable="0"/></item>
				<item name="qc" caption="QC" value="1"><item name="qcv" caption="QC volts" edit="1" addr="2" size="1" value="9" disable="0"/></item>
			</item>
		</item>
	</fn>
</config>
)~";
  }
  // mode starting on pd by both index 0 and value.
  static constexpr const char* kMode = R"(<item name="mode" caption="Mode" ulist="1" addr="0" size="1" index="0" value="pd" disable="0">)";

  // Finds an item by name in the current description's tree.
  ConfigItem& Item(const char* name) { return *FindItem(nullptr, desc->root.get(), name); }
  bool Open(const std::string& path) {
    grid.reset();  // the rows first: they point at the old items
    desc = std::make_unique<ChipDescription>(ctx);
    grid = std::make_unique<GridModel>(*desc, &host);
    // Returns whether the file opened.
    return desc->OpenDescription(path, nullptr);
  }
  std::vector<std::string> Rows() {
    // Shows grp, so the rows are the group, sw, mode and the chosen option's items.
    ShowItemInGrid(*desc, &Item("grp"), *grid);
    return RowCaptions(*grid);
  }
  // Saves, reopens, and gives the rows the reopened project shows.
  std::vector<std::string> ReopenedRows() {
    const std::string path = dir.Path() + "/saved.xml";
    EXPECT_TRUE(SaveProject(*desc, path));
    EXPECT_TRUE(Open(path));
    return Rows();
  }
};

// Rows with mode on qc: QC volts stands where PD volts stood.
const std::vector<std::string> kQcRows = {"Group", "  Switch", "  Mode", "  QC volts"};

TEST_F(UlistProject, EveryWayTheIndexChangesSurvivesSaveAndReopen) {
  const std::string path = dir.Path() + "/u.xml";
  const struct {
    const char* what;
    const char* mode;
    std::function<void(UlistProject&)> change;
  } cases[] = {
      {"a commit in the grid", kMode,
       [](UlistProject& p) {
         // Rows come first so mode has a row to commit on.
         p.Rows();
         p.grid->CommitValue(*p.Item("mode").gridRow, "qc");
       }},
      {"a read from the device", kMode,
       [](UlistProject& p) {
         // Byte 0 is mode's address, so 1 picks option qc.
         const uint8_t image[4] = {1, 0, 0, 0};
         // Rows and grid are cleared first, so the decode runs with nothing shown.
         ClearGridRows(p.desc->root.get());
         p.grid->Clear();
         DecodeItems(p.desc->root.get(), image, sizeof image, p.ctx);
       }},
      {"a trigger's forced value", kMode,
       [](UlistProject& p) {
         p.Rows();
         // force's trigger mode(1) moves mode to option 1.
         p.grid->CommitValue(*p.Item("sw").gridRow, "force");
       }},
      {"a default under its condition",
       R"~(<item name="mode" caption="Mode" ulist="1" addr="0" size="1" index="0" value="pd" disable="0" default="1" defaultCondition="sw(1)">)~",
       [](UlistProject& p) {
         // sw is set to 1 directly; Refresh then applies mode's default 1 under sw(1).
         p.Item("sw").index = 1;
         Refresh(*p.desc->root, p.ctx);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case writes and opens a fresh project, so every case starts from index 0.
    test::WriteText(path, Xml(c.mode));
    ASSERT_TRUE(Open(path));
    ASSERT_EQ(Item("mode").index, 0);
    c.change(*this);
    EXPECT_EQ(Item("mode").index, 1);
    // The XML value attribute changes with the index, so saving writes both.
    EXPECT_EQ(std::string(Item("mode").element.attribute("value").value()), "qc") << "changed in the same step";
    // After save and reopen, rows, index and value all still name qc.
    EXPECT_EQ(ReopenedRows(), kQcRows);
    EXPECT_EQ(Item("mode").index, 1);
    EXPECT_EQ(Item("mode").value, "qc");
  }
}

TEST_F(UlistProject, AnOlderProjectOpensOnTheOptionItsIndexNames) {
  const std::string path = dir.Path() + "/old.xml";
  // index 1 names qc while value says pd.
  test::WriteText(path, Xml(R"(<item name="mode" caption="Mode" ulist="1" addr="0" size="1" index="1" value="pd" disable="0">)"));
  ASSERT_TRUE(Open(path));
  // Opening follows the index: value becomes qc.
  EXPECT_EQ(Item("mode").value, "qc");
  EXPECT_EQ(Rows(), kQcRows);
  // Edits go to the rows the image encodes.
  ASSERT_NE(Item("qcv").gridRow, nullptr);
  grid->CommitValue(*Item("qcv").gridRow, "12");
  uint8_t image[4] = {};
  EncodeItems(desc->root.get(), image, sizeof image, true, ctx);
  // Byte 0 holds mode's index 1 and byte 2 the edited qcv.
  EXPECT_EQ(image[0], 1);
  EXPECT_EQ(image[2], 12);
}

}  // namespace
}  // namespace korvane
