/*
 * Maps target kinds to and from their names, and function type ids to device kind names.
 */
#include "link/LinkTypes.h"

namespace korvane {

const char* TargetKindName(TargetKind target) { return target == TargetKind::Chip ? "chip" : "tool"; }

TargetKind TargetKindOf(const std::string& name) { return name == "chip" ? TargetKind::Chip : TargetKind::Tool; }

const char* DeviceKindName(uint32_t funcType) {
  static const char* const kNames[] = {"Power Bank", "Adapter", "Car Charge", "Hub", "Emarker"};
  // Ids above 4 give the fallback name.
  return funcType < 5 ? kNames[funcType] : "Unknown Type";
}

}  // namespace korvane
