// The settings store with the hardware port list key synthesised in front of it.
#include "platform/DeviceMapRegistry.h"

namespace tempix {

bool DeviceMapRegistry::OpenKey(const std::string& key, bool create) {
    hardware_ = NormaliseKey(key) == NormaliseKey(SerialCommKey);
    if (!hardware_) {
        return store_.OpenKey(key, create);
    }
    ports_.Data.Keys.clear();
    return WriteSerialComm(ports_, list_()) && ports_.OpenKey(key, false);
}

bool DeviceMapRegistry::CloseKey() {
    const bool ok = Current().CloseKey();
    hardware_ = false;
    return ok;
}

bool DeviceMapRegistry::ReadInteger(const std::string& name, std::int32_t& value) {
    return Current().ReadInteger(name, value);
}

bool DeviceMapRegistry::ReadString(const std::string& name, std::string& value) {
    return Current().ReadString(name, value);
}

bool DeviceMapRegistry::WriteInteger(const std::string& name, std::int32_t value) {
    return Current().WriteInteger(name, value);
}

bool DeviceMapRegistry::WriteString(const std::string& name, const std::string& value) {
    return Current().WriteString(name, value);
}

std::vector<std::string> DeviceMapRegistry::GetValueNames() {
    return Current().GetValueNames();
}

} // namespace tempix
