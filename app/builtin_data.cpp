#include "app/builtin_data.h"

#include <QtGlobal>

// The resource lives in an object file of its own inside the static library;
// naming its initialiser here makes the linker keep it.
static void RegisterBuiltinDataResource() { Q_INIT_RESOURCE(builtin_data); }

namespace app {

void InitBuiltinData() {
  static const bool registered = [] {
    RegisterBuiltinDataResource();
    return true;
  }();
  (void)registered;
}

QImage DefaultPicture() {
  InitBuiltinData();
  return QImage(kDefaultPicturePath);
}

QIcon ApplicationIcon() {
  InitBuiltinData();
  return QIcon(kIconPath);
}

}  // namespace app
