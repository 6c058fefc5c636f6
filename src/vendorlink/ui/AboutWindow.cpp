/*
 * Builds the About dialog: contact details from the install configuration, a tree of system and
 * user facts, and a log table. The caller's facts are copied into the tree once, in the
 * constructor. After that a one-second timer rewrites the running time and memory rows and reloads
 * the log. The log is held by pointer and read on each tick, so it must live as long as the
 * dialog. Clicks on contact links go through the replaceable OpenLink.
 */
#include "vendorlink/ui/AboutWindow.h"

#include "core/CoreTexts.h"
#include "framework/FileInformation.h"
#include "framework/LocalLog.h"
#include "framework/Shell.h"
#include "framework/InstallSettings.h"
#include "framework/StringConversions.h"
#include "framework/Utils.h"
#include "platform/AppDir.h"
#include "platform/InstallConfig.h"
#include "platform/SystemInfo.h"
#include "platform/Version.h"
#include "vendorlink/VendorLinkTexts.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace telvaran {

namespace {

// Both parts are escaped, so a quote or "<" in a configured address cannot break the markup. The
// two-argument arg() fills both places in one pass: an address containing "%1F" keeps it, where
// chained calls would take its "%1" for a place to fill.
QLabel* linkLabel(const QString& href, const QString& caption) {
    auto* label = new QLabel(
        QStringLiteral("<a href=\"%1\">%2</a>").arg(href.toHtmlEscaped(), caption.toHtmlEscaped()));
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    return label;
}

// Plain text is forced because QLabel otherwise guesses the format, and a value that looks like
// markup would be rendered instead of shown as written.
QLabel* plainLabel(const QString& value) {
    auto* label = new QLabel(value);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

// The order matters: the clock and the tabs must exist before RefreshLog runs, and the two live
// rows before the timer starts.
TDialogTelvaranAbout::TDialogTelvaranAbout(const TAboutFacts& facts, const TLocalLog* log,
                                           std::function<QDateTime()> now, QWidget* owner)
    : TDialogTopBottomOk(owner), fLogSource(log), fNow(std::move(now)) {
    setObjectName(QStringLiteral("TDialogTelvaranAbout"));
    setWindowTitle(text(vendorlink_texts::AboutCaption));
    // Tests the member, not the parameter, which has already been moved from. A caller can pass a
    // fixed clock to get a predictable running time; an empty one falls back to the system time.
    if (!fNow)
        fNow = [] { return QDateTime::currentDateTime(); };
    // A default that can be replaced after construction, since LinkActivated looks at OpenLink at
    // the moment of the click.
    OpenLink = [](const QString& url) { OpenURLInIE(url); };

    // The date in the heading is the program file's last write time, so it changes if the file is
    // rewritten, even with the same BuildVersion.
    const QString program = QCoreApplication::applicationFilePath();
    const QString built = TFileInformation(program).LastWriteTimeText();
    SetHeading(text(core_texts::ApplicationTitle),
               text(vendorlink_texts::Version) + QStringLiteral(": ") +
                   QString::fromLatin1(BuildVersion) + QStringLiteral(" - ") +
                   text(vendorlink_texts::Date) + QStringLiteral(": ") + built);

    fTabs = new QTabWidget;
    fTabs->setTabPosition(QTabWidget::West);
    fTabs->addTab(ContactTab(), text(vendorlink_texts::TabContact));

    fProperties = new QTreeWidget;
    fProperties->setObjectName(QStringLiteral("cxVerticalGrid"));
    fProperties->setColumnCount(2);
    fProperties->setHeaderHidden(true);
    fProperties->setRootIsDecorated(false);
    auto* system = new QTreeWidgetItem(fProperties, {text(vendorlink_texts::CategorySystem)});
    const auto row = [](QTreeWidgetItem* category, const char16_t* caption, const QString& value) {
        return new QTreeWidgetItem(category, {text(caption), value});
    };
    row(system, vendorlink_texts::RowIPAddress, facts.IPAddress);
    row(system, vendorlink_texts::RowIEVersion, facts.IEVersion);
    row(system, vendorlink_texts::RowTerminalNo, facts.TerminalNo);
    row(system, vendorlink_texts::RowTerminalName, facts.TerminalName);
    row(system, vendorlink_texts::RowWorkPath, facts.WorkPath);
    // This row and the memory row are kept as pointers so the timer can update them in place; the
    // tree owns the items.
    fRunningTime = row(system, vendorlink_texts::RowRunningTime, facts.RunningTime);
    row(system, vendorlink_texts::RowTeamViewer, facts.TeamViewerNo);
    fMemory = row(system, vendorlink_texts::RowMemory, facts.Memory);
    auto* user = new QTreeWidgetItem(fProperties, {text(vendorlink_texts::CategoryUser)});
    row(user, vendorlink_texts::RowLicenseNo, facts.LicenseNo);
    row(user, vendorlink_texts::RowReSeller, facts.ReSeller);
    // setFirstColumnSpanned takes effect only for items already in a tree, which holds here
    // because both were created with fProperties as parent.
    for (QTreeWidgetItem* category : {system, user}) {
        QFont bold = category->font(0);
        bold.setBold(true);
        category->setFont(0, bold);
        category->setFirstColumnSpanned(true);
    }
    fProperties->expandAll();
    // The header is hidden but still governs the column widths, so the captions get the room they
    // need.
    fProperties->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    fTabs->addTab(fProperties, text(vendorlink_texts::TabInfo));

    fLog = new QTableWidget(0, 2);
    fLog->setObjectName(QStringLiteral("cxGridLog"));
    fLog->setHorizontalHeaderLabels({text(vendorlink_texts::LogDateTime), text(vendorlink_texts::Description)});
    fLog->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fLog->verticalHeader()->hide();
    fLog->horizontalHeader()->setStretchLastSection(true);
    fTabs->addTab(fLog, text(vendorlink_texts::TabLog));

    auto* client = new QVBoxLayout(ClientArea());
    client->setContentsMargins(0, 0, 0, 0);
    client->addWidget(fTabs);

    OkButton()->setText(text(vendorlink_texts::ButtonClose));
    OkButton()->setFocus();
    // Runs after the log tab was added, because RefreshLog finds the tab by its page. It also
    // fills the table at once instead of a second later.
    RefreshLog();

    fTimer = new QTimer(this);
    fTimer->setInterval(1000);
    connect(fTimer, &QTimer::timeout, this, &TDialogTelvaranAbout::Timer1Timer);
    fTimer->start();
}

// The four plain lines are added even when their setting is empty, while an empty web, forum or
// e-mail setting adds no link. The layout hands the labels to the page, which then owns them.
QWidget* TDialogTelvaranAbout::ContactTab() {
    const VendorConfig vendor = CurrentInstallConfig().Vendor;
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(plainLabel(qstr(vendor.Company)));
    layout->addWidget(plainLabel(qstr(vendor.Address)));
    layout->addWidget(plainLabel(qstr(vendor.Phone)));
    layout->addWidget(plainLabel(qstr(vendor.Fax)));
    const QString web = qstr(vendor.WebSite);
    const QString forum = qstr(vendor.Forum);
    const QString email = qstr(vendor.EMail);
    for (QLabel* label :
         {web.isEmpty() ? nullptr : linkLabel(web, web), forum.isEmpty() ? nullptr : linkLabel(forum, forum),
          email.isEmpty() ? nullptr : linkLabel(QStringLiteral("mailto:") + email, email)}) {
        if (!label)
            continue;
        // QLabel does not open links itself by default; it emits linkActivated, which leads to
        // OpenLink.
        connect(label, &QLabel::linkActivated, this, &TDialogTelvaranAbout::LinkActivated);
        layout->addWidget(label);
    }
    layout->addStretch();
    return page;
}

void TDialogTelvaranAbout::LinkActivated(const QString& link) {
    if (OpenLink)
        OpenLink(link);
}

// Column 1 holds the values. At 90 seconds after the program start, RunningTimeText is given 90.
void TDialogTelvaranAbout::Timer1Timer() {
    fRunningTime->setText(1, RunningTimeText(ProgramStartTime().secsTo(fNow())));
    fMemory->setText(1, MemoryText(GetWorkingSetSize()));
    RefreshLog();
}

// Rebuilds the whole table on each call. Without a log source the static empty list stands in, so
// a missing log and an empty one take the same path.
void TDialogTelvaranAbout::RefreshLog() {
    static const std::vector<TLocalLog::TRow> none;
    const std::vector<TLocalLog::TRow>& rows = fLogSource ? fLogSource->Rows() : none;
    const QString format = GetDateTimeFormat(false);
    // The row count is set first because setItem ignores rows beyond it; shrinking also drops
    // surplus rows. setItem takes ownership of the new item and deletes the one it replaces.
    fLog->setRowCount(int(rows.size()));
    for (int i = 0; i < int(rows.size()); ++i) {
        fLog->setItem(i, 0, new QTableWidgetItem(rows[std::size_t(i)].DateTime.toString(format)));
        fLog->setItem(i, 1, new QTableWidgetItem(rows[std::size_t(i)].Description));
    }
    // The tab is hidden, not removed, so indexOf still finds it and it returns with the first log
    // row.
    fTabs->setTabVisible(fTabs->indexOf(fLog), !rows.empty());
}

bool TDialogTelvaranAbout::LogTabVisible() const {
    return fTabs->isTabVisible(fTabs->indexOf(fLog));
}

// Compares the full caption, colon included, against the rows of both categories and returns the
// first match. An empty result can mean an unknown caption or a row whose value is empty.
QString TDialogTelvaranAbout::PropertyValue(const QString& caption) const {
    for (int c = 0; c < fProperties->topLevelItemCount(); ++c) {
        QTreeWidgetItem* category = fProperties->topLevelItem(c);
        for (int r = 0; r < category->childCount(); ++r)
            if (category->child(r)->text(0) == caption)
                return category->child(r)->text(1);
    }
    return {};
}

} // namespace telvaran
