/*
 * Offers a fixed table of skins, each made from a Qt style and a palette, and remembers the user's
 * choice in the ini file. ApplySkin does the central work: it looks the name up, sets style and
 * palette for the whole application, updates the name held by Current() and saves it.
 * ApplyStoredSkin feeds it the saved name, and TSkinMenu feeds it the user's clicks. The option
 * for skins in forms is kept apart and is read from the ini file whenever it is asked for.
 */
#include "framework/ui/Skins.h"

#include "framework/ui/FormBehaviour.h"
#include "framework/FrameworkTexts.h"
#include "platform/IniFile.h"

#include <QActionGroup>
#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace telvaran {

namespace {

// Ini section shared by the skin name and the UseSkinsInForms option.
const char kSection[] = "Skin";

// Holds the name of the skin in force, starting with the default until ApplySkin writes through
// the reference.
QString& Current() {
    static QString name = DefaultSkinName();
    return name;
}

// The platform's own style, remembered before the first skin replaced it.
QString NativeStyleName() {
    // Evaluated on the first call and then fixed. That call must come before any setStyle(), or
    // the replacement would be remembered as the native style.
    static const QString name =
        QApplication::style() ? QApplication::style()->name() : QStringLiteral("fusion");
    return name;
}

QPalette DarkPalette(bool HighContrast) {
    const QColor window = HighContrast ? QColor(0, 0, 0) : QColor(53, 53, 53);
    const QColor base = HighContrast ? QColor(0, 0, 0) : QColor(35, 35, 35);
    const QColor text = QColor(255, 255, 255);
    // Qt derives a full palette from this one colour; the calls below then fix the roles that need
    // exact values.
    QPalette palette(window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, window);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, text);
    // High contrast marks the selection with black on yellow, the normal dark palette with white
    // on blue.
    palette.setColor(QPalette::Highlight, HighContrast ? QColor(255, 255, 0) : QColor(42, 130, 218));
    palette.setColor(QPalette::HighlightedText, HighContrast ? QColor(0, 0, 0) : text);
    // The disabled greys must come last: setColor() without a group sets the role in every group
    // and would overwrite them.
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(127, 127, 127));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(127, 127, 127));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(127, 127, 127));
    return palette;
}

std::string IniPath() {
    return FormBehaviour::IniFileName().toStdString();
}

} // namespace

// Each row gives the caption shown, the name stored in the ini file, whether the skin is dark, and
// its tint. Row order is menu order. A light skin needs a tint, except Native and Office2003,
// which use the style's standard palette. Changing a name makes a saved choice unknown, and
// ApplyStoredSkin then falls back to the default.
const std::vector<TSkin>& SkinTable() {
    static const std::vector<TSkin> table = {
        {QStringLiteral("Yerel"), QStringLiteral("Native"), false, {}},
        {QStringLiteral("Office 2003"), QStringLiteral("Office2003"), false, {}},
        {QStringLiteral("Siyah"), QStringLiteral("Black"), true, {}},
        {QStringLiteral("Mavi"), QStringLiteral("Blue"), false, QColor(214, 228, 245)},
        {QStringLiteral("Mavi Baskı"), QStringLiteral("BluePrint"), false, QColor(196, 214, 238)},
        {QStringLiteral("Karamela"), QStringLiteral("Caramel"), false, QColor(238, 222, 196)},
        {QStringLiteral("Kahve"), QStringLiteral("Coffee"), false, QColor(226, 214, 196)},
        {QStringLiteral("Karanlık Oda"), QStringLiteral("DarkRoom"), true, {}},
        {QStringLiteral("Karanlık Taraf"), QStringLiteral("DarkSide"), true, {}},
        {QStringLiteral("Developer Express Karanlık Stili"), QStringLiteral("DevExpressDarkStyle"), true, {}},
        {QStringLiteral("Developer Express Stili"), QStringLiteral("DevExpressStyle"), false,
         QColor(240, 240, 240)},
        {QStringLiteral("Sisli"), QStringLiteral("Foggy"), false, QColor(228, 232, 236)},
        {QStringLiteral("Cam Okyanusları"), QStringLiteral("GlassOceans"), false, QColor(206, 228, 240)},
        {QStringLiteral("Yüksek Karşıtlık"), QStringLiteral("HighContrast"), true, {}},
        {QStringLiteral("Düşsel"), QStringLiteral("iMaginary"), false, QColor(236, 236, 244)},
        {QStringLiteral("Zambak"), QStringLiteral("Lilian"), false, QColor(238, 228, 240)},
        {QStringLiteral("Sıvı Gökyüzü"), QStringLiteral("LiquidSky"), false, QColor(208, 228, 248)},
        {QStringLiteral("Londra Sıvı Gökyüzü"), QStringLiteral("LondonLiquidSky"), false,
         QColor(218, 226, 236)},
        {QStringLiteral("Mac"), QStringLiteral("McSkin"), false, QColor(232, 232, 232)},
        {QStringLiteral("Para İkizleri"), QStringLiteral("MoneyTwins"), false, QColor(220, 232, 220)},
        {QStringLiteral("Office 2007 Siyah"), QStringLiteral("Office2007Black"), true, {}},
        {QStringLiteral("Office 2007 Mavi"), QStringLiteral("Office2007Blue"), false, QColor(208, 222, 240)},
        {QStringLiteral("Office 2007 Yeşil"), QStringLiteral("Office2007Green"), false,
         QColor(214, 234, 214)},
        {QStringLiteral("Office 2007 Pembe"), QStringLiteral("Office2007Pink"), false, QColor(244, 222, 232)},
        {QStringLiteral("Office 2007 Gümüş"), QStringLiteral("Office2007Silver"), false,
         QColor(226, 228, 232)},
        {QStringLiteral("Office 2010 Siyah"), QStringLiteral("Office2010Black"), true, {}},
        {QStringLiteral("Office 2010 Mavi"), QStringLiteral("Office2010Blue"), false, QColor(212, 226, 242)},
        {QStringLiteral("Office 2010 Gümüş"), QStringLiteral("Office2010Silver"), false,
         QColor(232, 234, 238)},
        {QStringLiteral("Bal Kabağı"), QStringLiteral("Pumpkin"), false, QColor(248, 224, 196)},
        {QStringLiteral("Yedi"), QStringLiteral("Seven"), false, QColor(226, 234, 244)},
        {QStringLiteral("Yedi Klasik"), QStringLiteral("SevenClassic"), false, QColor(236, 236, 236)},
        {QStringLiteral("Keskin"), QStringLiteral("Sharp"), false, QColor(224, 224, 228)},
        {QStringLiteral("Keskin Artı"), QStringLiteral("SharpPlus"), false, QColor(218, 222, 230)},
        {QStringLiteral("Gümüş"), QStringLiteral("Silver"), false, QColor(230, 230, 234)},
        {QStringLiteral("Bahar Zamanı"), QStringLiteral("SpringTime"), false, QColor(226, 240, 214)},
        {QStringLiteral("Yıldız Tozu"), QStringLiteral("StarDust"), false, QColor(230, 228, 240)},
        {QStringLiteral("Yaz 2008"), QStringLiteral("Summer2008"), false, QColor(246, 238, 206)},
        {QStringLiteral("Asfalt Dünyası"), QStringLiteral("TheAsphaltWorld"), false, QColor(216, 218, 222)},
        {QStringLiteral("Sevgili"), QStringLiteral("Valentine"), false, QColor(246, 220, 226)},
        {QStringLiteral("VS2010"), QStringLiteral("VS2010"), false, QColor(206, 214, 232)},
        {QStringLiteral("Beyaz Baskı"), QStringLiteral("WhitePrint"), false, QColor(250, 250, 250)},
        {QStringLiteral("Yeni Yıl 2008 Mavi"), QStringLiteral("Xmas2008Blue"), false, QColor(210, 226, 246)},
    };
    return table;
}

QString DefaultSkinName() {
    return QStringLiteral("SevenClassic");
}
QString CurrentSkinName() {
    return Current();
}

// Returns false, changing and saving nothing, when the name is not in the table or no application
// object exists. Names are compared with case.
bool ApplySkin(const QString& Name) {
    const auto& table = SkinTable();
    const auto skin =
        std::find_if(table.begin(), table.end(), [&](const TSkin& s) { return s.Name == Name; });
    if (skin == table.end() || !qApp)
        return false;
    // Fetched before setStyle() below, so that the first call still sees the platform's style.
    const QString nativeStyle = NativeStyleName();
    const bool native = skin->Name == u"Native";
    // create() returns null for a style it does not know; the current style then stays and just
    // the palette changes. setStyle() takes ownership of the new style.
    if (QStyle* style = QStyleFactory::create(native ? nativeStyle : QStringLiteral("Fusion")))
        QApplication::setStyle(style);
    // The palette follows the style, since standardPalette() has to come from the style just set.
    // For tinted skins the window gets the tint and the buttons a slightly darker shade:
    // SevenClassic has 236 for the window and about 227 for buttons.
    if (native || skin->Name == u"Office2003")
        QApplication::setPalette(QApplication::style()->standardPalette());
    else if (skin->Dark)
        QApplication::setPalette(DarkPalette(skin->Name == u"HighContrast"));
    else
        QApplication::setPalette(QPalette(skin->Tint.darker(104), skin->Tint));
    Current() = skin->Name;

    IniFile ini(IniPath());
    ini.writeString(kSection, "SkinName", skin->Name.toStdString());
    ini.save();
    return true;
}

// Meant for when the application object exists, as ApplySkin needs it. With no saved name, or one
// not in the table, the default is applied and thereby saved, so the next start finds a valid
// name.
void ApplyStoredSkin() {
    const IniFile ini(IniPath());
    const QString stored = QString::fromStdString(ini.readString(kSection, "SkinName"));
    if (stored.isEmpty() || !ApplySkin(stored))
        ApplySkin(DefaultSkinName());
}

// Off when the ini file has no value for it.
bool UseSkinsInForms() {
    return IniFile(IniPath()).readBool(kSection, "UseSkinsInForms", false);
}

void SetUseSkinsInForms(bool On) {
    IniFile ini(IniPath());
    ini.writeBool(kSection, "UseSkinsInForms", On);
    ini.save();
}

// Creates one checkable entry per skin and, below a separator, the option for forms. That option
// stays outside the exclusive group, so switching it does not release the chosen skin.
TSkinMenu::TSkinMenu(QWidget* Parent) : QMenu(Parent) {
    fGroup = new QActionGroup(this);
    fGroup->setExclusive(true);
    for (const TSkin& skin : SkinTable()) {
        QAction* action = addAction(skin.Caption);
        action->setCheckable(true);
        action->setData(skin.Name);
        fGroup->addAction(action);
        // Connected to triggered, which setChecked() does not emit, so Refresh can mark the
        // current skin without applying it again.
        connect(action, &QAction::triggered, this, [name = skin.Name] { ApplySkin(name); });
    }
    addSeparator();
    fSkinsInForms = addAction(framework_texts::SkinsInForms());
    fSkinsInForms->setCheckable(true);
    connect(fSkinsInForms, &QAction::toggled, this, [](bool on) { SetUseSkinsInForms(on); });
    // The skin or the option may have been changed elsewhere since the menu was last open, so the
    // marks are renewed before it shows.
    connect(this, &QMenu::aboutToShow, this, &TSkinMenu::Refresh);
    Refresh();
}

// Finds the entry by the stored skin name, not the caption; null when the name is unknown.
QAction* TSkinMenu::SkinAction(const QString& Name) const {
    for (QAction* action : fGroup->actions())
        if (action->data().toString() == Name)
            return action;
    return nullptr;
}

void TSkinMenu::Refresh() {
    if (QAction* action = SkinAction(CurrentSkinName()))
        action->setChecked(true);
    // The option is connected to toggled, which setChecked() does emit on a change. Without the
    // blocker, showing the menu could write the value just read back to the ini file.
    const QSignalBlocker block(fSkinsInForms);
    fSkinsInForms->setChecked(UseSkinsInForms());
}

} // namespace telvaran
