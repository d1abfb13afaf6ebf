// Placeholder bodies until the settings file lands.
#include "core/settings.h"
#include "store/settings_file.h"
namespace ddsvfo {
void load_settings() { install_defaults(); }
void save_settings() {}
}  // namespace ddsvfo
