#include "app/Accelerators.h"

#include "app/CommandId.h"

#include <iterator>

namespace ztr {

UniqueAccelerator CreateAppAccelerators() {
    ACCEL table[] = {
        {FVIRTKEY | FCONTROL, 'B', static_cast<WORD>(commands::BookmarkAdd)},
        {FVIRTKEY | FCONTROL, 'A', static_cast<WORD>(commands::EditSelectAll)},
        {FVIRTKEY | FCONTROL, 'F', static_cast<WORD>(commands::ViewFind)},
        {FVIRTKEY | FCONTROL, 'G', static_cast<WORD>(commands::ViewGoTo)},
        {FVIRTKEY | FCONTROL, 'R', static_cast<WORD>(commands::EditReadOnly)},
    };
    return UniqueAccelerator(CreateAcceleratorTableW(table, static_cast<int>(std::size(table))));
}

} // namespace ztr
