#pragma once
// The message of a description, project or catalogue that could not be read,
// saying why in the user's language: the file is missing, may not be read,
// is not a file, is not well-formed XML (where, and what is wrong there), is
// beyond the loader's limits, or is XML but no chip description.
#include <string>

#include "core/text/XmlLoader.h"

namespace korvane {

struct CoreContext;

std::string LoadFailureText(const CoreContext& ctx, const std::string& file, const XmlLoadFailure& failure);

// A well-formed file whose root is not <config>; rootName is the root's.
std::string NotADescriptionText(const CoreContext& ctx, const std::string& file, const std::string& rootName);
// A <config> that holds no function element.
std::string NoFunctionText(const CoreContext& ctx, const std::string& file);

}  // namespace korvane
