// The input/output error of a failed action on a file, with the system's text.
#include "platform/EInOutError.h"

#include <system_error>

namespace tempix {

void RaiseInOutError(int err, const std::string& name, const char* action) {
    std::string what = "Cannot ";
    what += action;
    what += " file \"";
    what += name;
    what += "\": ";
    what += std::generic_category().message(err);
    throw EInOutError(err, name, what);
}

} // namespace tempix
