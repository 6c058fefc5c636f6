#pragma once

#include <QColor>
#include <QMenu>
#include <QString>
#include <vector>

class QActionGroup;

namespace telvaran {

// The look of the whole program, chosen from the options menu by the captions the users know.
// Here a skin is a Qt style and palette: "Yerel" the platform's own style and palette, "Office
// 2003" Fusion with its standard palette, dark skins Fusion with a dark palette, the others Fusion
// tinted with the skin's colour. The choice is kept in AppDir/Telvaran.Ini, section "Skin", keys
// "SkinName" (the skin name, "Native" for "Yerel") and "UseSkinsInForms".
struct TSkin {
    QString Caption; // as the menu shows it
    QString Name;    // "Native", "Office2003" or a skin name ("SevenClassic", ...)
    bool Dark = false;
    QColor Tint; // window colour of a light skin
};

const std::vector<TSkin>& SkinTable();
QString DefaultSkinName(); // "SevenClassic"

// The skin in use (DefaultSkinName() until one is applied).
QString CurrentSkinName();
// Applies a skin of the table to the application and stores it; an unknown name does nothing.
// Main thread.
bool ApplySkin(const QString& Name);
// Applies the stored skin (the default when none is stored).
void ApplyStoredSkin();

bool UseSkinsInForms();
void SetUseSkinsInForms(bool On); // stored; window frames belong to the window manager here

// The skin menu: one exclusive, checkable entry per skin, then "Pencereler Tarz Kullansın".
// The check marks follow the skin in use each time the menu opens.
class TSkinMenu : public QMenu {
    Q_OBJECT

public:
    explicit TSkinMenu(QWidget* Parent = nullptr);

    QAction* SkinAction(const QString& Name) const;
    QAction* SkinsInFormsAction() const { return fSkinsInForms; }

private:
    void Refresh();

    QActionGroup* fGroup = nullptr;
    QAction* fSkinsInForms = nullptr;
};

} // namespace telvaran
