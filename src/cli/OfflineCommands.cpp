/*
 * Registers the subcommands that work on project and chip files without a programmer: export,
 * checksum, get, set, new, chips and info. Each registration block binds its options to argument
 * storage held by a shared_ptr that the command lambda captures, so the parsed values live on
 * after AddOfflineCommands returns and are read only when the subcommand runs. Every Run function
 * except new and chips first opens the project into the session's description, works on s.desc and
 * s.ctx, reports through s.Output(), s.Error or s.Warning, and returns kExitOk, kExitUsage for bad
 * arguments or names, or kExitFile for file failures.
 */
#include "cli/OfflineCommands.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>

#include "core/eval/GridModel.h"
#include "core/eval/ItemBehaviours.h"
#include "core/files/CodeFile.h"
#include "core/files/HexExport.h"
#include "core/files/ImagePreparation.h"
#include "core/files/PcChecksums.h"
#include "core/model/Catalogue.h"
#include "core/model/ProjectFile.h"
#include "core/text/TextFormat.h"

namespace korvane {
namespace fs = std::filesystem;

namespace {

// Depth-first walk in tree order, parent before its children. A null item adds nothing, and an
// unnamed value item is skipped while its children are still visited.
void CollectValueItems(ConfigItem* item, std::vector<ConfigItem*>& out) {
  if (!item) return;
  if (item->IsValueItem() && !item->name.empty()) out.push_back(item);
  for (auto& child : item->children) CollectValueItems(child.get(), out);
}

// ---- export ---------------------------------------------------------------

struct ExportArgs {
  std::string project, out, codeFile;
  // Setting both flags would leave no area to write, which RunExport turns into a usage error.
  bool noCode = false, noConf = false;
};

int RunExport(CliSession& s, const ExportArgs& a) {
  // The area choice is checked before the project is opened, so a bad flag combination returns
  // kExitUsage without touching any file.
  if (!s.ChoosesAnArea("export", !a.noConf, !a.noCode)) return kExitUsage;
  if (!s.OpenProject(a.project)) return kExitFile;
  // Opening a project in the window polls the checksums, which prepares the
  // image once with the project's own code file; an export without the code
  // area carries the code length of that load.
  PrepareImage(s.desc, false, GetCodeFilePath(s.desc), false);
  s.desc.checksumDirty = 0;
  // An empty --code-file falls back to the project's own code file; checksum and info follow the
  // same rule.
  const std::string codePath = a.codeFile.empty() ? GetCodeFilePath(s.desc) : a.codeFile;
  // Any export failure maps to kExitFile; the code area is written only without --no-code and the
  // conf area only without --no-conf.
  return ExportHex(s.desc, !a.noCode, !a.noConf, codePath, a.out) ? kExitOk : kExitFile;
}

// ---- checksum -------------------------------------------------------------

int RunChecksum(CliSession& s, const std::string& project, const std::string& codeFile) {
  if (!s.OpenProject(project)) return kExitFile;
  const std::string codePath = codeFile.empty() ? GetCodeFilePath(s.desc) : codeFile;
  // Unlike export, this preparation's result is checked, so a code file that cannot be loaded ends
  // with kExitFile before any checksum is printed.
  if (!PrepareImage(s.desc, false, codePath, true)) return kExitFile;
  s.Output().Checksums(ComputePcChecksums(s.ctx));
  return kExitOk;
}

// ---- get ------------------------------------------------------------------

int RunGet(CliSession& s, const std::string& project, const std::vector<std::string>& names) {
  if (!s.OpenProject(project)) return kExitFile;
  std::vector<ConfigItem*> items;
  // Without names every named value item is listed in tree order; with names the output follows
  // the order given, and a name given twice is printed twice.
  if (names.empty()) {
    CollectValueItems(s.desc.root.get(), items);
  } else {
    for (const std::string& name : names) {
      ConfigItem* item = FindItem(nullptr, s.desc.root.get(), name);
      // The first unknown name or group item stops the command before s.Output().Values runs, so
      // nothing at all is printed on a usage error.
      if (!item) {
        s.Error("no item named '" + name + "' in " + project);
        return kExitUsage;
      }
      if (!item->IsValueItem()) {
        s.Error("'" + name + "' in " + project + " is a group, not a value item");
        return kExitUsage;
      }
      items.push_back(item);
    }
  }
  std::vector<std::pair<std::string, std::string>> values;
  for (const ConfigItem* item : items) values.emplace_back(item->name, ItemValueText(*item));
  s.Output().Values(values);
  return kExitOk;
}

// ---- set ------------------------------------------------------------------

// With --clamp the grid's range check replaces a value outside the range by
// the nearest bound; each replacement is said on stderr.
struct ClampHost : IGridHost {
  // Set by any warning the grid posts while committing a value; RunSet clears it before each
  // assignment so a warning belongs to that assignment alone.
  bool replaced = false;
  void PostWarning(const std::string&) override { replaced = true; }
};

struct SetArgs {
  std::string project, out;
  std::vector<std::string> assignments;
  bool clamp = false;
};

int RunSet(CliSession& s, const SetArgs& a) {
  if (!s.OpenProject(a.project)) return kExitFile;
  ClampHost host;
  GridModel grid(s.desc, &host);
  for (const std::string& assignment : a.assignments) {
    const size_t eq = assignment.find('=');
    // The split is at the first '=': "A=B=C" gives name A and value "B=C", "A=" gives an empty
    // value, and "=5" is refused for its empty name.
    if (eq == std::string::npos || eq == 0) {
      s.Error("'" + assignment + "' is not NAME=VALUE");
      return kExitUsage;
    }
    const std::string name = assignment.substr(0, eq), value = assignment.substr(eq + 1);
    ConfigItem* item = FindItem(nullptr, s.desc.root.get(), name);
    if (!item) {
      s.Error("no item named '" + name + "' in " + a.project);
      return kExitUsage;
    }
    SetValueProblem problem = SetValueProblem::None;
    host.replaced = false;
    // Assignments apply in order against the in-memory items; the first refused one returns before
    // SaveProject, so the file on disk stays unchanged even when earlier assignments succeeded.
    if (!SetItemValue(s.desc, grid, *item, value, &problem, a.clamp ? RangeRule::Replace : RangeRule::Refuse)) {
      std::string why = DescribeRefusal(problem, *item, value) + "; " + a.project + " was not changed";
      // Only an out-of-range refusal suggests --clamp, since that is the one problem Replace turns
      // into success.
      if (problem == SetValueProblem::OutOfRange) why += " (--clamp sets the nearest bound instead)";
      s.Error(why);
      return kExitUsage;
    }
    // Under Replace the call succeeds and the grid's warning is the only sign of clamping; the
    // message repeats the out-of-range description and then the value actually stored.
    if (host.replaced)
      s.Warning(DescribeRefusal(SetValueProblem::OutOfRange, *item, value) + "; --clamp set the nearest bound, " +
                name + "=" + ItemValueText(*item));
  }
  // Without -o the project file itself is overwritten.
  const std::string target = a.out.empty() ? a.project : a.out;
  if (!SaveProject(s.desc, target)) return kExitFile;
  // Saved under a new name, the project keeps its code file beside it.
  if (!a.out.empty() && !CopyCodeFileBeside(s.desc, target))
    s.Warning("no code file was copied beside " + target);
  return kExitOk;
}

// ---- new ------------------------------------------------------------------

struct NewArgs {
  std::string chip, function, out;
};

int RunNew(CliSession& s, const NewArgs& a) {
  const auto chips = ListChipNames(s.ctx);
  // The chip must match an entry of ListChipNames exactly, before any catalogue is loaded.
  if (std::find(chips.begin(), chips.end(), a.chip) == chips.end()) {
    s.Error("no chip named '" + a.chip + "' in " + s.ctx.ChipsDir());
    return kExitUsage;
  }
  // Only what the chip selection would offer: the functions the chip supports.
  Catalogue catalogue;
  catalogue.LoadCatalogue(s.ctx, a.chip, nullptr);
  // A non-empty Problem() marks a catalogue that could not be loaded, reported as a file failure.
  if (!catalogue.Problem().empty()) {
    s.Error(catalogue.Problem());
    return kExitFile;
  }
  const auto& supported = catalogue.Supported();
  if (std::none_of(supported.begin(), supported.end(), [&](const CatalogueEntry* e) { return e->name == a.function; })) {
    std::string names;
    // Joins the supported names with ", ": functions A and B give "A, B", and an empty list is
    // shown as "none".
    for (const CatalogueEntry* e : supported) names += (names.empty() ? "" : ", ") + e->name;
    s.Error("chip '" + a.chip + "' does not support the function '" + a.function + "' (supported: " +
            (names.empty() ? "none" : names) + ")");
    return kExitUsage;
  }
  if (!s.desc.NewDescription(a.chip, a.function, nullptr)) return kExitFile;
  // NewDescription can succeed yet build no item tree when the chip file has no element for the
  // function, which is reported as a usage error.
  if (!s.desc.HasTree()) {
    s.Error(s.ctx.ChipsDir() + a.chip + ".xml has no element for the function '" + a.function + "'");
    return kExitUsage;
  }
  s.desc.modified = 1;
  s.desc.checksumDirty = 1;
  // Save As: the project, then its code file beside it unless one is there.
  if (!SaveProject(s.desc, a.out)) return kExitFile;
  const std::string current = GetCodeFilePath(s.desc);
  const std::string beside = CodeFileBeside(a.out);
  std::error_code ec;
  // A missing chip code file only warns and keeps kExitOk; a failed copy of an existing one is an
  // error, although the project file was already written.
  if (!fs::exists(current, ec)) {
    s.Warning("the chip's code file " + current + " does not exist; no code file was copied beside " + a.out);
  } else if (!CopyCodeFileBeside(s.desc, a.out)) {
    s.Error("cannot copy " + current + " to " + beside);
    return kExitFile;
  }
  return kExitOk;
}

// ---- chips ----------------------------------------------------------------

int RunChips(CliSession& s) {
  auto chips = ListChipNames(s.ctx);
  // Sorted so the listing does not depend on the order ListChipNames returns.
  std::sort(chips.begin(), chips.end());
  if (chips.empty()) {
    s.Error("no chip descriptions in " + s.ctx.ChipsDir());
    return kExitFile;
  }
  std::vector<ChipListing> listing;
  for (const std::string& chip : chips) {
    Catalogue catalogue;
    // Each chip gets its own catalogue; the first one that fails to load ends the command with
    // nothing printed, because output happens only after the loop.
    catalogue.LoadCatalogue(s.ctx, chip, nullptr);
    if (!catalogue.Problem().empty()) {
      s.Error(catalogue.Problem());
      return kExitFile;
    }
    ChipListing entry{chip, {}};
    for (const CatalogueEntry* fn : catalogue.Supported())
      entry.functions.push_back({fn->name, fn->caption, fn->parent->caption});
    listing.push_back(std::move(entry));
  }
  s.Output().Chips(listing);
  return kExitOk;
}

// ---- info -----------------------------------------------------------------

int RunInfo(CliSession& s, const std::string& project, const std::string& codeFile) {
  if (!s.OpenProject(project)) return kExitFile;
  ProjectInfo info;
  info.project = project;
  info.chip = s.desc.chipName;
  info.function = s.desc.functionName;
  info.kind = s.ctx.chipKind;
  info.layout = s.ctx.layout;
  info.codeFile = codeFile.empty() ? GetCodeFilePath(s.desc) : codeFile;
  // The info fields are gathered first, but a failed preparation returns before any of them is
  // printed.
  if (!PrepareImage(s.desc, false, info.codeFile, true)) return kExitFile;
  info.checksums = ComputePcChecksums(s.ctx);
  s.Output().Info(info);
  return kExitOk;
}

}  // namespace

void AddOfflineCommands(CLI::App& app, CliSession& s) {
  {
    auto a = std::make_shared<ExportArgs>();
    CLI::App* sub = app.add_subcommand("export", "Write the project's image as an Intel HEX file");
    sub->add_option("PROJECT", a->project, "Project or description file")->required();
    sub->add_option("-o,--output", a->out, "HEX file to write (replaced when it exists)")->required()->type_name("OUT.hex");
    sub->add_option("--code-file", a->codeFile, "Code file to load (default: the project's)")->type_name("HEX");
    sub->add_flag("--no-code", a->noCode, "Leave out the code and option areas");
    sub->add_flag("--no-conf", a->noConf, "Leave out the conf area");
    s.AddCommand(sub, [&s, a] { return RunExport(s, *a); });
  }
  {
    // Separate shared strings instead of a struct; the lambda copies the pointers, so the storage
    // CLI11 writes into stays alive for the run.
    auto project = std::make_shared<std::string>();
    auto codeFile = std::make_shared<std::string>();
    CLI::App* sub = app.add_subcommand("checksum", "Print the PC-side area checksums and sizes");
    sub->add_option("PROJECT", *project, "Project or description file")->required();
    sub->add_option("--code-file", *codeFile, "Code file to load (default: the project's)")->type_name("HEX");
    s.AddJsonFlag(sub);
    s.AddCommand(sub, [&s, project, codeFile] { return RunChecksum(s, *project, *codeFile); });
  }
  {
    auto project = std::make_shared<std::string>();
    auto names = std::make_shared<std::vector<std::string>>();
    CLI::App* sub = app.add_subcommand("get", "Print NAME=VALUE for value items (all of them when no NAME is given)");
    sub->add_option("PROJECT", *project, "Project or description file")->required();
    sub->add_option("NAME", *names, "Item names");
    s.AddJsonFlag(sub);
    s.AddCommand(sub, [&s, project, names] { return RunGet(s, *project, *names); });
  }
  {
    auto a = std::make_shared<NewArgs>();
    CLI::App* sub = app.add_subcommand("new", "Create a project from an installed chip, with its code file beside it");
    sub->add_option("--chip", a->chip, "Chip name (see 'chips')")->required();
    sub->add_option("--function", a->function, "Function the chip supports (see 'chips')")->required();
    sub->add_option("-o,--output", a->out, "Project file to write")->required()->type_name("OUT.xml");
    s.AddCommand(sub, [&s, a] { return RunNew(s, *a); });
  }
  {
    auto a = std::make_shared<SetArgs>();
    CLI::App* sub = app.add_subcommand("set", "Commit values as the property grid would, then save the project");
    sub->add_option("PROJECT", a->project, "Project file")->required();
    // required() demands at least one assignment, so set never saves a project it did not change.
    sub->add_option("ASSIGNMENT", a->assignments, "NAME=VALUE: the text typed into an edit row, or an option's name")
        ->required()
        ->type_name("NAME=VALUE");
    sub->add_option("-o,--output", a->out, "Save to this file instead of in place")->type_name("OUT.xml");
    sub->add_flag("--clamp", a->clamp,
                  "A value outside its item's range becomes the nearest bound (as the grid does) instead of "
                  "being refused; said on stderr");
    s.AddCommand(sub, [&s, a] { return RunSet(s, *a); });
  }
  {
    // chips takes no project and binds no options, so its lambda captures only the session.
    CLI::App* sub = app.add_subcommand("chips", "List the installed chips and the functions each supports");
    s.AddJsonFlag(sub);
    s.AddCommand(sub, [&s] { return RunChips(s); });
  }
  {
    auto project = std::make_shared<std::string>();
    auto codeFile = std::make_shared<std::string>();
    CLI::App* sub = app.add_subcommand("info", "Show chip, function, areas, code file and checksums of a project");
    sub->add_option("PROJECT", *project, "Project or description file")->required();
    sub->add_option("--code-file", *codeFile, "Code file to load (default: the project's)")->type_name("HEX");
    s.AddJsonFlag(sub);
    s.AddCommand(sub, [&s, project, codeFile] { return RunInfo(s, *project, *codeFile); });
  }
}

}  // namespace korvane
