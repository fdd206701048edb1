#pragma once
// Why a serial port could not be opened, in the user's words: it is not a
// serial port, it is not there, another program has it (which one, when
// Linux can tell), or permission is lacking (with the group to join). The
// error codes stay as CSerial gives them; the reason goes beside them.
#include <string>
#include <vector>

namespace korvane {

struct CoreContext;

// The reason for error (CSerial::LastError) on portName, a phrase that
// follows the port's name: "it is not a serial port".
std::string PortOpenReason(const CoreContext& core, const std::string& portName, int error);

// "Cannot open the serial port P: REASON" (OpenComPortError).
std::string PortOpenFailureText(const CoreContext& core, const std::string& portName, int error);

// Whether the failure was a refusal for lack of permission.
bool IsPermissionError(int error);

// The other processes that hold the device behind portName open, as
// "NAME (process N)", found in /proc/*/fd; empty when none can be seen. The
// master side of a pseudo-terminal does not count: it is the line's far end.
std::vector<std::string> PortHolders(const CoreContext& core, const std::string& portName);

}  // namespace korvane
