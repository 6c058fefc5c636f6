#pragma once

namespace telvaran {

// How a window that several places can open was opened. The dispatcher opens with cmFromDOS,
// start-up with cmFromInternal, the tray menu with cmFromMenu.
enum class TCallMode {
    cmAdd,
    cmEdit,
    cmManage,
    cmManageAndSelect,
    cmReadOnly,
    cmFromDOS,
    cmFromInternal,
    cmFromMenu
};

} // namespace telvaran
