// The program's icon (32 x 32 and 16 x 16, 16 colours) from its resources.
#pragma once

#include <QIcon>

namespace configui {

QIcon appIcon();

}  // namespace configui
