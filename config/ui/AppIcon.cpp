#include "AppIcon.h"

// Resources of a static library are registered by hand, outside any namespace.
static void initConfigResources() {
    Q_INIT_RESOURCE(config);
}

namespace configui {

QIcon appIcon() {
    initConfigResources();
    return QIcon(":/kelo/kelo.ico");
}

}  // namespace configui
