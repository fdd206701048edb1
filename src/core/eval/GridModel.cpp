/*
 * Builds the property grid's rows from a ConfigItem tree, sets up each editor's filter and range,
 * and carries a committed text back into the items. ShowItemInGrid empties the grid and calls
 * AddRow, which recurses through AddRowAt and Insert; Insert and the GridRow destructor keep each
 * item's gridRow pointing at its live row or at nothing. A commit runs CommitValue or EndEdit,
 * then KeepInRange, then OnPropertyChanged, which writes the item, rebuilds a ulist's option rows,
 * and runs the trigger with ctx.changingItem set. SetItemValue drives that same path without a
 * user.
 */
#include "core/eval/GridModel.h"

#include <algorithm>

#include "core/eval/ItemBehaviours.h"
#include "core/eval/Triggers.h"
#include "core/model/AreaImage.h"
#include "core/model/ChipDescription.h"
#include "core/model/ConfigItem.h"
#include "core/model/CoreContext.h"
#include "core/text/ParseNumber.h"
#include "core/text/TextFormat.h"

namespace korvane {

namespace {

// CutToCodePoints counts this limit in code points, not bytes.
constexpr size_t kWarningChars = 1023;  // the warning travels in a buffer of 1024 characters

// Counts UTF-8 code points: each byte that is not a continuation byte (10xxxxxx) starts one, so
// "é1" (0xC3 0xA9 '1') gives 2.
size_t CodePoints(const std::string& text) {
  size_t n = 0;
  for (char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

// Cuts at the start of the (limit+1)-th code point, so a multi-byte character is never split;
// "abc" with limit 2 returns "ab", and a shorter text comes back whole.
std::string CutToCodePoints(const std::string& text, size_t limit) {
  size_t n = 0;
  for (size_t i = 0; i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && n++ == limit) return text.substr(0, i);
  return text;
}

// Sizes 1 and 2 give two and four digits; any other size, 0 included, gives eight.
std::string HexBySize(uint32_t size, uint32_t v) {
  if (size == 1) return StrFormat("0x%02X", v);
  if (size == 2) return StrFormat("0x%04X", v);
  return StrFormat("0x%08X", v);
}

// A bound of a row's range as the item's row shows a value.
std::string BoundText(const ConfigItem& item, int64_t v) {
  // Hex rows show the bound as an unsigned 32-bit value; other rows show it in signed decimal.
  return item.hex ? HexBySize(item.size, static_cast<uint32_t>(v)) : StrFormat("%lld", static_cast<long long>(v));
}

// A hexadecimal text read as a 32-bit unsigned number, saturating.
uint32_t ReadHex32(const std::string& text) {
  // A value above 32 bits becomes 0xFFFFFFFF rather than wrapping.
  const uint64_t v = ReadHexDigits(text);
  return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
}

// The walk starts at item's parent, so an item is never its own descendant, and a null item is no
// one's.
bool IsDescendantOf(const ConfigItem* item, const ConfigItem* ancestor) {
  for (const ConfigItem* a = item ? item->parent : nullptr; a; a = a->parent)
    if (a == ancestor) return true;
  return false;
}

// Pre-order: each row comes before its sub-rows, which is the display order.
void CollectRows(const std::vector<std::unique_ptr<GridRow>>& rows, std::vector<GridRow*>& out) {
  for (const auto& r : rows) {
    out.push_back(r.get());
    CollectRows(r->SubRows(), out);
  }
}

// Checks node and its ancestors up to, but not including, the root. Any invisible one rules it
// out, as does a setable ancestor, though a setable node itself is allowed.
bool IsTreeNode(const ConfigItem& node) {
  for (const ConfigItem* x = &node; x->parent; x = x->parent) {
    if (x->visible == 0) return false;
    if (x != &node && x->setable != 0) return false;
  }
  return true;
}

}  // namespace

// ---- GridRow ----

GridRow::~GridRow() {
  // An item never keeps a row that is gone.
  if (item_ && item_->gridRow == this) item_->gridRow = nullptr;
}

// Only the text changes; committing it is OnPropertyChanged's work.
void GridRow::SetValue(const std::string& text) { value_ = text; }

void GridRow::Enable(bool enable) {
  // Rows without an item, or of a non-value item, ignore the flag and stay enabled.
  if (item_ && item_->IsValueItem()) enabled_ = enable;
}

void GridRow::RemoveAllSubItems() {
  // Each row is destroyed before the list is cleared, so its destructor clears its item's gridRow,
  // and the same happens for its own sub-rows.
  for (auto& row : subRows_) row.reset();
  subRows_.clear();
}

bool GridRow::AcceptsTyped(const std::string& text) const {
  // Length is measured in code points against EffectiveMaxLength, which is 100 when no maximum was
  // set.
  if (CodePoints(text) > static_cast<size_t>(EffectiveMaxLength())) return false;
  if (validChars.empty()) return true;
  // The filter is applied per byte, so a multi-byte character passes only if every one of its
  // bytes is in validChars.
  return std::all_of(text.begin(), text.end(), [&](char c) { return validChars.find(c) != std::string::npos; });
}

// ---- GridModel ----

GridModel::GridModel(ChipDescription& description, IGridHost* host) : description_(description), host_(host) {
  // The destructor unregisters the model only if it is still the registered one.
  Context().grid = this;
}

GridModel::~GridModel() {
  // Clearing first lets the rows' destructors release their items before the model goes.
  Clear();
  if (Context().grid == this) Context().grid = nullptr;
}

CoreContext& GridModel::Context() const { return description_.Context(); }

void GridModel::Clear() {
  for (auto& row : rows_) row.reset();
  rows_.clear();
}

void GridModel::Notify() {
  // With no host, nobody is told.
  if (host_) host_->RowsChanged();
}

std::vector<GridRow*> GridModel::AllRows() const {
  std::vector<GridRow*> out;
  CollectRows(rows_, out);
  return out;
}

// position is clamped to the level's size and then moved past the new row, so repeated inserts
// keep their order: position 3 on a level of 2 inserts at 2 and leaves position at 3. The item's
// gridRow is set last and replaces any older row of that item.
GridRow* GridModel::Insert(std::unique_ptr<GridRow> row, GridRow* parent, size_t* position) {
  GridRow* r = row.get();
  r->parent_ = parent;
  RowList& level = Level(parent);
  if (position) {
    const size_t at = std::min(*position, level.size());
    level.insert(level.begin() + static_cast<std::ptrdiff_t>(at), std::move(row));
    *position = at + 1;
  } else {
    level.push_back(std::move(row));
  }
  if (r->item_) r->item_->gridRow = r;
  return r;
}

GridRow* GridModel::AddRow(ConfigItem* item, GridRow* parent, bool evaluateEnable) {
  return AddRowAt(item, parent, evaluateEnable, nullptr);
}

// position, when given, is where the next row of parent's level goes; the
// rows of a ulist's selected option follow the ulist row there.
GridRow* GridModel::AddRowAt(ConfigItem* item, GridRow* parent, bool evaluateEnable, size_t* position) {
  // Null or invisible items get no row, and neither do their subtrees.
  if (!item || item->visible == 0) return nullptr;
  CoreContext& ctx = Context();

  if (item->ulist || item->list) {
    // A plain list shows the name of the option at index; a ulist keeps its own value text.
    if (item->list && !item->ulist) item->value = OptionText(*item, item->index);
    auto owned = std::make_unique<GridRow>(*this, item, false);
    owned->caption = item->caption;
    owned->SetOriginalValue(item->value);
    owned->description = item->descript;
    // Options hold only visible children, so an option's position can differ from its child index
    // (see OnPropertyChanged).
    for (auto& child : item->children)
      if (child->visible != 0) owned->options.push_back(child->name);
    owned->allowTyping = false;
    GridRow* row = Insert(std::move(owned), parent, position);
    row->Enable(item->disable == 0 && item->readonly == 0);
    if (item->ulist) {
      ApplyDefault(*item);
      for (size_t i = 0; i < item->children.size(); ++i) {
        ConfigItem& option = *item->children[i];
        // An option without a loaded value gets its position among all children, e.g. "2" for the
        // third.
        if (option.loadedValue.empty()) option.loadedValue = std::to_string(i);
        // Only the selected option's children get rows, as siblings at the same level right after
        // the ulist row, through the advanced position; with no position they are appended.
        if (option.name == item->value)
          for (auto& grandchild : option.children) AddRowAt(grandchild.get(), parent, evaluateEnable, position);
      }
    } else if (evaluateEnable) {
      UpdateEnable(*item, ctx);
    }
    return item->gridRow;
  }

  if (item->edit) {
    auto owned = std::make_unique<GridRow>(*this, item, false);
    owned->caption = item->caption;
    owned->SetOriginalValue(item->value);
    owned->description = item->descript;
    owned->allowTyping = true;
    GridRow* row = Insert(std::move(owned), parent, position);
    row->Enable(item->disable == 0 && item->readonly == 0);
    if (evaluateEnable) UpdateEnable(*item, ctx);
    // Filters and range are set up once the row exists.
    if (item->gridRow) SetupInput(*item->gridRow, *item);
    return item->gridRow;
  }

  // Any other item becomes a group row, and its children become its sub-rows.
  auto owned = std::make_unique<GridRow>(*this, item, true);
  owned->caption = item->caption;
  owned->description = item->descript;
  GridRow* row = Insert(std::move(owned), parent, position);
  for (size_t i = 0; i < item->children.size(); ++i) {
    // Only the first boundCount children are shown; a count of 0 or less shows none.
    if (static_cast<int64_t>(i) >= item->boundCount) break;
    AddRowAt(item->children[i].get(), row, evaluateEnable, nullptr);
  }
  return row;
}

void GridModel::SetupInput(GridRow& row, const ConfigItem& item) {
  const char* kDigits = "0123456789";
  const char* kSignedDigits = "-0123456789";
  // Number and signed rows accept at most 10 characters; a '-' is allowed unless the row is
  // unsigned-number only.
  if (item.number || item.isSigned) {
    row.SetValidChars(item.number && !item.isSigned ? kDigits : kSignedDigits);
    row.SetMaxLength(10);
    // An explicit min/max takes precedence over the range derived from the bit field.
    if (item.max != item.min) {
      row.SetRange(item.max, item.min);
    } else if (item.HasValidBitRange()) {
      // The bits the encoder really stores: at most 32, whatever the description claims.
      const int w = FieldBitSpan(item.sbit, item.ebit).width;
      // A 1-bit field is 0..1 even when signed. With width 8, a signed field gets -128..127 and an
      // unsigned one gets item.min..255.
      if (w == 1)
        row.SetRange(1, 0);
      else if (item.isSigned)
        row.SetRange((int64_t{1} << (w - 1)) - 1, -(int64_t{1} << (w - 1)));
      else
        row.SetRange((int64_t{1} << w) - 1, item.min);
    }
  } else if (item.hex) {
    row.SetValidChars("0123456789abcdefABCDEFxX");
    // Two hex digits per byte plus 2 for "0x" (size 4 gives 10), with size capped at 1000.
    if (item.size != 0) row.SetMaxLength(static_cast<int32_t>(std::min<uint32_t>(item.size, 1000) * 2 + 2));
    // Sizes other than 1 and 2, 0 included, get the full 32-bit range.
    row.SetRange(item.size == 1 ? 0xFF : item.size == 2 ? 0xFFFF : 0xFFFFFFFFll, 0);
  } else if (item.bin) {
    row.SetValidChars("01");
  } else if (item.data) {
    row.SetValidChars("0123456789abcdefABCDEF ");
  }
}

std::optional<std::string> GridModel::RangeReplacement(const GridRow& row, const std::string& text) const {
  const ConfigItem* item = row.Item();
  // A row whose min equals max (both 0 by default) has no range.
  if (!item || row.rangeMin == row.rangeMax) return std::nullopt;
  const int64_t v = ParseNumber64(text, item->hex != 0, 0);
  // Bounds are inclusive. In 0..255, "300" becomes "255" and "-5" becomes "0".
  if (v >= row.rangeMin && v <= row.rangeMax) return std::nullopt;
  // The nearest bound: a value too low never becomes the highest one.
  return BoundText(*item, v < row.rangeMin ? row.rangeMin : row.rangeMax);
}

std::string GridModel::KeepInRange(const GridRow& row, const std::string& text) {
  std::optional<std::string> kept = RangeReplacement(row, text);
  if (!kept) return text;
  // The range in the warning is always decimal, even for hex rows.
  const std::string warning = Context().LookupText("MAXMIN_Value_Notify") +
                              StrFormat("%lld ~ %lld!", static_cast<long long>(row.rangeMin),
                                        static_cast<long long>(row.rangeMax));
  // Without a host, no warning is shown, but the replacement still applies.
  if (host_) host_->PostWarning(CutToCodePoints(warning, kWarningChars));
  return *kept;
}

void GridModel::EndEdit(GridRow& row) {
  const std::string shown = row.Value();
  const std::string kept = KeepInRange(row, shown);
  // A value in range leaves everything untouched: no commit and no trigger.
  if (kept == shown) return;
  // The replacement is a commit of its own: its trigger runs, as if typed.
  row.SetValue(kept);
  OnPropertyChanged(row);
}

void GridModel::OnPropertyChanged(GridRow& row) {
  ConfigItem* const item = row.Item();
  if (!item) return;
  CoreContext& ctx = Context();
  // Any commit marks the description modified.
  if (!description_.modified) description_.modified = 1;

  item->value = row.Value();
  if (item->hex) {
    // Hex values are normalised in both item and row: "ff" on a 2-byte item becomes "0x00FF".
    item->value = HexBySize(item->size, ReadHex32(item->value));
    row.SetValue(item->value);
  }

  if (item->edit) {
    WriteAttribute(*item, "value", item->value);
  } else if (item->list || item->ulist) {
    const auto match = std::find(row.options.begin(), row.options.end(), item->value);
    if (match != row.options.end()) {
      // The k-th option is the k-th visible child; index counts all children.
      size_t k = static_cast<size_t>(match - row.options.begin());
      for (size_t i = 0; i < item->children.size(); ++i) {
        if (item->children[i]->visible == 0) continue;
        if (k-- == 0) {
          item->index = static_cast<int32_t>(i);
          WriteAttribute(*item, "index", std::to_string(i));
          NameSelectedOption(*item, true);
          break;
        }
      }
    }
  }

  // The option rows are rebuilt before the trigger runs, so the trigger already sees the new
  // layout.
  if (item->ulist) ReplaceOptionRows(row);

  // The previous changing item is restored afterwards, so a commit nested inside a trigger does
  // not lose the outer one.
  ConfigItem* const before = ctx.changingItem;
  ctx.changingItem = item;
  ApplyTrigger(*item, ctx);
  ctx.changingItem = before;

  // The trigger may have rebuilt the rows around this one; go by the item.
  if (item->gridRow) UpdateRowDescription(*item->gridRow);
  if (host_) host_->Relayout();
  description_.checksumDirty = 1;
  Notify();
}

// The rows of the formerly selected option's items give way to those of the
// newly selected option, right after the ulist row.
void GridModel::ReplaceOptionRows(GridRow& ulistRow) {
  ConfigItem* const ulist = ulistRow.Item();
  GridRow* const parent = ulistRow.Parent();
  RowList& level = Level(parent);
  // Every row that shows a part of an option, nested ulists' option rows included.
  for (size_t i = 0; i < level.size();) {
    // Only this level is scanned; deeper rows of an option go with their parent rows. The ulist
    // row stays, since it is not its own descendant.
    if (IsDescendantOf(level[i]->Item(), ulist))
      level.erase(level.begin() + static_cast<std::ptrdiff_t>(i));
    else
      ++i;
  }
  // The ulist row's index is looked up again after the erasures, which shift indices.
  size_t position = 0;
  for (size_t i = 0; i < level.size(); ++i)
    if (level[i].get() == &ulistRow) position = i + 1;
  for (auto& option : ulist->children) {
    if (option->name != ulist->value) continue;
    // Unlike a fresh selection, rebuilt option rows get their enable state evaluated as they are
    // added.
    for (auto& grandchild : option->children) AddRowAt(grandchild.get(), parent, true, &position);
    break;
  }
}

void GridModel::UpdateRowDescription(GridRow& row) {
  ConfigItem* item = row.Item();
  if (!item) return;
  // Gives e.g. "desc\ndata=0x1234"; the data line is empty for items without a word.
  row.description = StrFormat("%s\n%s", item->descript.c_str(), FormatDataText(*item).c_str());
}

std::string GridModel::FormatDataText(ConfigItem& item) {
  if (item.size == 0) return std::string();
  // Items with no size, or lying partly outside the image, show no data.
  if (item.addr < 0 || int64_t{item.addr} + item.size > kImageSize) return std::string();
  ConfigItem* enclosing = &item;
  // Climbs to the outermost sized ancestor at the same address, so a bit field at 0x10 inside a
  // 2-byte word at 0x10 shows the whole word.
  while (enclosing->parent && enclosing->parent->size != 0 && enclosing->parent->addr == item.addr)
    enclosing = enclosing->parent;

  CoreContext& ctx = Context();
  // The scratch buffer is grown to image size once and zero-filled.
  if (ctx.scratch.size() < kImageSize) ctx.scratch.assign(kImageSize, 0);
  const auto a = static_cast<uint32_t>(item.addr);
  EncodeItems(enclosing, ctx.scratch.data(), a + item.size, false, ctx);
  const uint8_t* b = ctx.scratch.data() + a;
  // The enclosing item's size decides the layout; it must fit as well.
  const uint32_t size = enclosing->size;
  if (int64_t{a} + size > kImageSize) return std::string();
  if (size == 1) return StrFormat("data=0x%02X", b[0]);
  // Bytes are shown high byte first: 0x34 then 0x12 in memory reads data=0x1234.
  if (size == 2) return StrFormat("data=0x%02X%02X", b[1], b[0]);
  if (size == 4) return StrFormat("data=0x%02X%02X%02X%02X", b[3], b[2], b[1], b[0]);
  // Words of any other size show nothing.
  return std::string();
}

void GridModel::CommitValue(GridRow& row, const std::string& text) {
  // The range check comes first, so that what is committed, its trigger
  // included, is the value kept; one the row already shows commits nothing.
  const std::string kept = KeepInRange(row, text);
  // The warning is posted, but the view shows the current value again and nothing is committed.
  // Text already shown and in range still commits.
  if (kept != text && kept == row.Value()) {
    Notify();  // the view shows the row's value again, not the text typed
    return;
  }
  row.SetValue(kept);
  OnPropertyChanged(row);
}

// ---- selection ----

void ShowItemInGrid(ChipDescription& description, ConfigItem* item, GridModel& grid) {
  description.currentItem = item;
  if (item && item->parent) {
    // Every item's row link is cleared before the grid's rows go.
    ClearGridRows(description.root.get());
    grid.Clear();
    // Enable states are evaluated once for the whole subtree after the rows exist, not row by row.
    grid.AddRow(item, nullptr, false);
    CoreContext& ctx = description.Context();
    UpdateEnable(*item, ctx);
    Refresh(*item, ctx);
  } else {
    description.currentItem = nullptr;
    grid.Clear();
  }
  // Freshly shown rows start unmodified, so only later edits show as bold.
  for (GridRow* row : grid.AllRows()) row->MarkUnmodified();
  if (grid.Host()) grid.Host()->RowsChanged();
}

ConfigItem* NearestTreeNode(ConfigItem& item) {
  // The search starts at the parent, so item itself is never returned.
  for (ConfigItem* a = item.parent; a; a = a->parent)
    if (IsTreeNode(*a)) return a;
  return item.root;
}

bool SetItemValue(ChipDescription& description, GridModel& grid, ConfigItem& item, const std::string& text,
                  SetValueProblem* problem, RangeRule rule) {
  auto fail = [&](SetValueProblem p) {
    if (problem) *problem = p;
    return false;
  };
  if (problem) *problem = SetValueProblem::None;
  if (!item.IsValueItem()) return fail(SetValueProblem::NoRow);
  // Rebuilding the grid around the tree node gives item its row, if it is shown.
  ShowItemInGrid(description, NearestTreeNode(item), grid);
  GridRow* row = item.gridRow;
  if (!row) return fail(SetValueProblem::NoRow);
  if (!row->IsEnabled()) return fail(SetValueProblem::Disabled);
  if (!row->allowTyping) {
    // List rows take only an exact option name.
    if (std::find(row->options.begin(), row->options.end(), text) == row->options.end())
      return fail(SetValueProblem::NoSuchOption);
  } else if (!row->AcceptsTyped(text)) {
    return fail(SetValueProblem::NotTypable);
  }
  // Under Refuse, an out-of-range text fails before anything is committed.
  if (rule == RangeRule::Refuse && grid.RangeReplacement(*row, text)) return fail(SetValueProblem::OutOfRange);
  // As in the grid: a text the row already shows commits nothing (no
  // trigger, no modified flag), but the end of editing still checks the range.
  if (text == row->Value()) grid.EndEdit(*row);
  else grid.CommitValue(*row, text);
  return true;
}

std::string DescribeRefusal(SetValueProblem problem, const ConfigItem& item, const std::string& text) {
  const std::string name = "'" + item.name + "'";
  switch (problem) {
    case SetValueProblem::NoRow: return name + " has no row in the grid (a group, or hidden)";
    case SetValueProblem::Disabled: return name + " is disabled by the current values";
    case SetValueProblem::NotTypable: return "'" + text + "' cannot be typed into the row of " + name;
    case SetValueProblem::OutOfRange: {
      const GridRow* row = item.gridRow;
      // Without a row, there is no range to name, and the generic sentence is used.
      if (!row) break;
      return name + ": " + text + " is outside its range " + BoundText(item, row->rangeMin) + " ~ " +
             BoundText(item, row->rangeMax);
    }
    case SetValueProblem::NoSuchOption: {
      std::string names;
      // Every child is listed, hidden ones included.
      for (const auto& option : item.children) names += (names.empty() ? "" : ", ") + option->name;
      return name + " has no option '" + text + "' (options: " + names + ")";
    }
    case SetValueProblem::None: break;
  }
  return name + " was not set";
}

}  // namespace korvane
