// Owning wrappers for the USER handles the shell keeps: menus, accelerator tables, top-level windows.
#pragma once

#include "base/UniqueResource.h"

#include <windows.h>

#include <utility>

namespace ztr {

using UniqueMenu = UniqueResource<NullEmptyTraits<HMENU, &DestroyMenu>>;
using UniqueAccelerator = UniqueResource<NullEmptyTraits<HACCEL, &DestroyAcceleratorTable>>;
using UniqueWindow = UniqueResource<NullEmptyTraits<HWND, &DestroyWindow>>;

} // namespace ztr
