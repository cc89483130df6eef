// System folders: the registry values that Windows itself answers, such as the program-files folder.
#pragma once

#include <string>

#include "platform/Registry.h"

namespace tempix {

inline constexpr const char* CurrentVersionKey = "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
inline constexpr const char* ProgramFilesValue = "ProgramFilesDir";

// The program-files folder as this system answers it, in drive form:
// "\opt" on the system drive C:, so /opt with the default drive map. It
// follows the drive map when C: is moved (a staging root, a test folder).
std::string DefaultProgramFilesDir();

// A registry that answers the keys and values the operating system keeps
// for itself on the original platform, on top of a store. A value in the
// store wins; a value the store lacks is answered with this system's own
// (ProgramFilesDir under CurrentVersionKey), and that key opens even when
// the store has none of it. Everything else goes to the store unchanged.
class SystemRegistry final : public Registry {
  public:
    explicit SystemRegistry(Registry& store) : store_(store) {}

    bool OpenKey(const std::string& key, bool create) override;
    bool CloseKey() override;
    bool ReadInteger(const std::string& name, std::int32_t& value) override;
    bool ReadString(const std::string& name, std::string& value) override;
    bool WriteInteger(const std::string& name, std::int32_t value) override;
    bool WriteString(const std::string& name, const std::string& value) override;
    std::vector<std::string> GetValueNames() override;

  private:
    // The system's text value of that name in the open key; nullptr when
    // the system has none there.
    const char* SystemValue(const std::string& name) const;
    bool SystemKey() const;
    // The store's key is open (false while only the system answers the key).
    bool StoreOpen();
    bool HasStoreValue(const std::string& name);

    Registry& store_;
    std::string openKey_;
    bool open_ = false;
    bool storeOpen_ = false;
};

// Reads ProgramFilesDir the way setup does: opens CurrentVersionKey without
// creating it and reads the text. False when the key does not open or the
// value is no text. Closes the key.
bool ReadProgramFilesDir(Registry& reg, std::string& folder);

} // namespace tempix
