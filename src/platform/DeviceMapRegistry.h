// The settings store with the hardware port list key synthesised in front of it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/PortMap.h"
#include "platform/Registry.h"

namespace tempix {

// Every key but SerialCommKey is the store's. SerialCommKey is made afresh
// from list() each time it is opened, in memory only, like the operating
// system's own hardware key: nothing of it reaches the store's file, and
// writes to it last until the next open.
class DeviceMapRegistry final : public Registry {
  public:
    DeviceMapRegistry(Registry& store, std::function<std::vector<SerialCommEntry>()> list)
        : store_(store), list_(std::move(list)) {}

    bool OpenKey(const std::string& key, bool create) override;
    bool CloseKey() override;
    bool ReadInteger(const std::string& name, std::int32_t& value) override;
    bool ReadString(const std::string& name, std::string& value) override;
    bool WriteInteger(const std::string& name, std::int32_t value) override;
    bool WriteString(const std::string& name, const std::string& value) override;
    std::vector<std::string> GetValueNames() override;

  private:
    Registry& Current() { return hardware_ ? static_cast<Registry&>(ports_) : store_; }

    Registry& store_;
    std::function<std::vector<SerialCommEntry>()> list_;
    MemoryRegistry ports_;
    bool hardware_ = false;
};

} // namespace tempix
