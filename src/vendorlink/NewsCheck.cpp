/*
 * Registers the installation in the vendor database, gives it a view row for each news item and
 * shows at most one due item per run as a balloon. Run takes these steps in order, because the
 * views need the client's id and the display needs the views; a database failure gives an error
 * balloon and ends the run. TNewsState carries the id of the view last handled over to Click,
 * which records the click and opens the item's link. Click lets database errors out to its caller
 * instead of showing them. Clock, balloons and links are reached through TNewsEnvironment.
 */
#include "vendorlink/NewsCheck.h"

#include "framework/Shell.h"
#include "framework/StringConversions.h"
#include "vendorlink/VendorLinkTexts.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <optional>
#include <stdexcept>
#include <vector>

namespace telvaran {

namespace {

const QString kClients = QStringLiteral("Select * From oClients Where Client_GUId = :Param_GUId");
const QString kNews = QStringLiteral("Select * From oNews");
const QString kViewsOfItem = QStringLiteral(
    "Select * From oViews Where (View_News_Id = :Param_NewsId) And (View_Client_Id = :Param_ClientId)");
// A view shown today carries today's date and no longer matches, so it comes up at most once a
// day. NULL means it has not been shown yet.
const QString kViewsDue = QStringLiteral("Select * From oViews Where (View_Active = :Param_Active) And "
                                         "(View_LastView Is Null Or View_LastView < :Param_Date) And "
                                         "(View_Client_Id = :Param_ClientId)");
const QString kViewById = QStringLiteral("Select * From oViews Where View_Id = :Param_ViewId");

// A type of its own lets the catch blocks pick out database failures; as a runtime_error it can
// also be caught together with the one Click throws when the database does not open.
struct DatabaseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Runs a prepared query with its bound values; throws on failure.
QSqlQuery exec(QSqlDatabase& db, const QString& sql, const QList<std::pair<QString, QVariant>>& values = {}) {
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw DatabaseError(query.lastError().text().toStdString());
    for (const auto& [name, value] : values)
        query.bindValue(name, value);
    if (!query.exec())
        throw DatabaseError(query.lastError().text().toStdString());
    // The query stands before its first row, so callers must call next before they read.
    return query;
}

// Moment columns come back as date-times (PostgreSQL, ODBC) or ISO text (SQLite); empty means no limit.
QDateTime moment(const QVariant& value) {
    if (value.isNull())
        return {};
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime();
    // A date without a time stands for the start of that day in local time.
    if (value.metaType().id() == QMetaType::QDate)
        return value.toDate().startOfDay();
    QString s = value.toString().trimmed();
    if (s.isEmpty())
        return {};
    // "2024-05-01 08:30:00" has its blank at position 10, where the ISO form has a T.
    if (s.size() > 10 && s.at(10) == QLatin1Char(' '))
        s[10] = QLatin1Char('T');
    QDateTime parsed = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(s, Qt::ISODate);
    // Last try: the first ten characters as a date. If that fails too, the result is invalid, and
    // callers treat it like a missing limit.
    if (!parsed.isValid())
        parsed = QDate::fromString(s.left(10), Qt::ISODate).startOfDay();
    return parsed;
}

std::optional<int> wholeNumber(const QString& s) {
    bool ok = false;
    const int value = s.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

TBalloonIconType iconOf(const QVariant& value) {
    // NULL and text that is not a number convert to 0 and so end in the default, no icon.
    switch (value.toInt()) {
    case 1:
        return TBalloonIconType::bitInfo;
    case 2:
        return TBalloonIconType::bitWarning;
    case 3:
        return TBalloonIconType::bitError;
    default:
        return TBalloonIconType::bitNone;
    }
}

struct TNewsRow {
    int Id = 0;
    QString Title, Text, Link;
    int Icon = 0;
    // Start value of View_Remaining for views made from this item.
    int Repeat = 0;
    // When set, the count does not run down, and here just a passed FinishDate switches the view
    // off.
    bool NeedClick = false;
    QDateTime StartDate, FinishDate;
};

// Reads the whole table into memory, so no cursor on it is needed while callers run their other
// statements.
std::vector<TNewsRow> readNews(QSqlDatabase& db) {
    QSqlQuery query = exec(db, kNews);
    std::vector<TNewsRow> rows;
    while (query.next()) {
        const QSqlRecord r = query.record();
        TNewsRow row;
        row.Id = r.value(QStringLiteral("News_Id")).toInt();
        row.Title = r.value(QStringLiteral("News_Title")).toString();
        row.Text = r.value(QStringLiteral("News_Text")).toString();
        row.Icon = r.value(QStringLiteral("News_Icon")).toInt();
        row.Repeat = r.value(QStringLiteral("News_Repeat")).toInt();
        row.NeedClick = r.value(QStringLiteral("News_NeedClick")).toBool();
        row.StartDate = moment(r.value(QStringLiteral("News_StartDate")));
        row.FinishDate = moment(r.value(QStringLiteral("News_FinishDate")));
        row.Link = r.value(QStringLiteral("News_Link")).toString();
        rows.push_back(row);
    }
    return rows;
}

// The pointer refers into the vector and is good as long as the vector lives unchanged.
const TNewsRow* findNews(const std::vector<TNewsRow>& news, int id) {
    for (const TNewsRow& row : news)
        if (row.Id == id)
            return &row;
    return nullptr;
}

// The installation's row, written; its Client_Id, or nullopt after the error balloon.
std::optional<int> registerClient(QSqlDatabase& db, const TNewsClient& client, const TNewsEnvironment& env) {
    const auto error = [&](const char16_t* message) {
        env.ShowBalloon(text(vendorlink_texts::ErrorTitle), text(message), 20, TBalloonIconType::bitError);
        return std::nullopt;
    };
    std::optional<int> clientId;
    // Two try blocks, so that a failure to read the client and a failure to save it get different
    // messages.
    try {
        if (!db.isOpen() && !db.open())
            return error(vendorlink_texts::ClientTableNotOpened);
        QSqlQuery query = exec(db, kClients, {{QStringLiteral(":Param_GUId"), client.GUId}});
        // No row leaves clientId empty, which later chooses the insert over the update.
        if (query.next())
            clientId = query.record().value(QStringLiteral("Client_Id")).toInt();
    } catch (const DatabaseError&) {
        return error(vendorlink_texts::ClientTableNotOpened);
    }
    try {
        const auto licenseNo = wholeNumber(client.LicenseNo);
        const auto terminalNo = wholeNumber(client.TerminalNo);
        // Most workstations here have no support module and so no id: registered without one (NULL)
        // rather than never seeing news. An id that is there must still be a number.
        const bool noTVId = client.TVId.trimmed().isEmpty();
        const auto tvId = wholeNumber(client.TVId);
        // An empty TVId passes and is stored as NULL, "123" is stored as 123, and "abc" is
        // refused. The throw goes to the handler below, which shows the general not-saved message
        // and not this text.
        if (!licenseNo || !terminalNo || (!tvId && !noTVId))
            throw DatabaseError("identifier");
        const QList<std::pair<QString, QVariant>> values = {
            {QStringLiteral(":GUId"), client.GUId},
            {QStringLiteral(":LicenseNo"), *licenseNo},
            {QStringLiteral(":TerminalNo"), *terminalNo},
            {QStringLiteral(":TVId"), noTVId ? QVariant(QMetaType::fromType<int>()) : QVariant(*tvId)}};
        // An existing row is rewritten at each run, so a changed licence or terminal number
        // reaches the database.
        if (clientId) {
            auto withId = values;
            withId.append({QStringLiteral(":Id"), *clientId});
            exec(db,
                 QStringLiteral("Update oClients Set Client_GUId = :GUId, Client_LicenseNo = :LicenseNo, "
                                "Client_TerminalNo = :TerminalNo, Client_TVId = :TVId Where Client_Id = :Id"),
                 withId);
        } else {
            exec(db,
                 QStringLiteral(
                     "Insert Into oClients (Client_GUId, Client_LicenseNo, Client_TerminalNo, Client_TVId) "
                     "Values (:GUId, :LicenseNo, :TerminalNo, :TVId)"),
                 values);
            // The key is the database's; read it back the same way on every server.
            QSqlQuery query = exec(db, kClients, {{QStringLiteral(":Param_GUId"), client.GUId}});
            if (!query.next())
                throw DatabaseError("client row not found after insert");
            clientId = query.record().value(QStringLiteral("Client_Id")).toInt();
        }
    } catch (const DatabaseError&) {
        return error(vendorlink_texts::ClientNotSaved);
    }
    return clientId;
}

// Makes a view for each news item this client has none for. Views that exist are left untouched,
// so a later change of News_Repeat does not reach them.
void createMissingViews(QSqlDatabase& db, int clientId) {
    for (const TNewsRow& news : readNews(db)) {
        QSqlQuery views =
            exec(db, kViewsOfItem,
                 {{QStringLiteral(":Param_NewsId"), news.Id}, {QStringLiteral(":Param_ClientId"), clientId}});
        const bool exists = views.next();
        // Ends the cursor on oViews before the insert into the same table, which some drivers
        // would refuse otherwise.
        views.finish();
        if (exists)
            continue;
        exec(db,
             QStringLiteral("Insert Into oViews (View_Active, View_Remaining, View_News_Id, View_Client_Id, "
                            "View_Clicked) Values (:Active, :Remaining, :NewsId, :ClientId, :Clicked)"),
             {{QStringLiteral(":Active"), true},
              {QStringLiteral(":Remaining"), news.Repeat},
              {QStringLiteral(":NewsId"), news.Id},
              {QStringLiteral(":ClientId"), clientId},
              {QStringLiteral(":Clicked"), false}});
    }
}

struct TViewRow {
    int Id = 0;
    int NewsId = 0;
    int Remaining = 0;
};

// Goes through the due views in the order the server returns them and stops after the first one
// shown; the others wait for a later run. Views passed over on the way are still written back, so
// expired ones get switched off.
void showOneDueItem(QSqlDatabase& db, int clientId, const TNewsEnvironment& env, TNewsState& state) {
    const std::vector<TNewsRow> news = readNews(db);
    // Read once, so that each view is judged against the same moment and the same day.
    const QDateTime now = env.Now();
    const QDate today = now.date();
    std::vector<TViewRow> views;
    {
        // Read first, write after: some drivers cannot update a table while a cursor on it is open.
        QSqlQuery query = exec(db, kViewsDue,
                               {{QStringLiteral(":Param_Active"), true},
                                {QStringLiteral(":Param_Date"), today},
                                {QStringLiteral(":Param_ClientId"), clientId}});
        while (query.next()) {
            const QSqlRecord r = query.record();
            views.push_back({r.value(QStringLiteral("View_Id")).toInt(),
                             r.value(QStringLiteral("View_News_Id")).toInt(),
                             r.value(QStringLiteral("View_Remaining")).toInt()});
        }
    }
    for (const TViewRow& view : views) {
        // A view whose news item is gone is skipped and keeps its row as it is.
        const TNewsRow* item = findNews(news, view.NewsId);
        if (!item)
            continue;
        int remaining = view.Remaining;
        bool due = true;
        bool active = true;
        state.NeedClick = item->NeedClick;
        // An item that has not started is held back but stays active, while a finished one below
        // is also switched off for good.
        if (item->StartDate.isValid() && item->StartDate > now)
            due = false;
        if (item->FinishDate.isValid() && item->FinishDate < now) {
            due = false;
            active = false;
        }
        // The count runs down whether or not the item is due.
        if (!item->NeedClick) {
            // The test comes before the decrement, so a Repeat of 2 gives two balloons: 2 is shown
            // and saved as 1, 1 is shown and saved as 0, and at 0 the view becomes inactive
            // without a balloon.
            if (remaining <= 0)
                active = false;
            else
                --remaining;
        }
        // Set for hidden views too, so after a run that shows nothing the state names the last
        // view looked at. NeedClick above goes with it.
        state.ViewId = view.Id;
        const bool show = due && active;
        if (show)
            (env.ShowNewsBalloon ? env.ShowNewsBalloon : env.ShowBalloon)(item->Title, item->Text, 20,
                                                                          iconOf(item->Icon));
        QString sql = QStringLiteral("Update oViews Set View_Active = :Active, View_Remaining = :Remaining");
        QList<std::pair<QString, QVariant>> values = {{QStringLiteral(":Active"), active},
                                                      {QStringLiteral(":Remaining"), remaining},
                                                      {QStringLiteral(":Id"), view.Id}};
        // The date is written just for a shown item, so a held-back one stays eligible on the same
        // day.
        if (show) {
            sql += QStringLiteral(", View_LastView = :LastView");
            values.append({QStringLiteral(":LastView"), today});
        }
        // The balloon is already up here. If the update fails, Run reports it, and the view is
        // still due at the next run because no date was saved.
        exec(db, sql + QStringLiteral(" Where View_Id = :Id"), values);
        if (show)
            return;
    }
}

} // namespace

// The environment of the running program. ShowNewsBalloon is left unset, so news goes through
// ShowBalloon like the error messages.
TNewsEnvironment TNewsEnvironment::Program() {
    TNewsEnvironment env;
    env.Now = [] { return QDateTime::currentDateTime(); };
    env.ShowBalloon = [](const QString& title, const QString& text, int timeOut, TBalloonIconType icon) {
        TDataModuleCommon::instance().ShowBalloonHint(title, text, timeOut, icon);
    };
    env.OpenLink = [](const QString& url) { OpenURLInIE(url); };
    return env;
}

void TNewsCheck::Run(QSqlDatabase& db, const TNewsClient& client, const TNewsEnvironment& env,
                     TNewsState& state) {
    const std::optional<int> clientId = registerClient(db, client, env);
    // registerClient has already shown its error balloon, so the run ends quietly.
    if (!clientId)
        return;
    try {
        createMissingViews(db, *clientId);
    } catch (const DatabaseError&) {
        env.ShowBalloon(text(vendorlink_texts::ErrorTitle), text(vendorlink_texts::NewNewsFailed), 20,
                        TBalloonIconType::bitError);
        return;
    }
    try {
        // The one step that changes state; a run that fails earlier leaves the previous view in
        // place for Click.
        showOneDueItem(db, *clientId, env, state);
    } catch (const DatabaseError&) {
        env.ShowBalloon(text(vendorlink_texts::ErrorTitle), text(vendorlink_texts::OldNewsFailed), 20,
                        TBalloonIconType::bitError);
    }
}

void TNewsCheck::Click(QSqlDatabase& db, const TNewsState& state, const TNewsEnvironment& env) {
    // No view has been handled yet, so there is nothing to record or open.
    if (state.ViewId <= 0)
        return;
    if (!db.isOpen() && !db.open())
        throw std::runtime_error(db.lastError().text().toStdString());
    QSqlQuery query = exec(db, kViewById, {{QStringLiteral(":Param_ViewId"), state.ViewId}});
    if (!query.next())
        return;
    const int newsId = query.record().value(QStringLiteral("View_News_Id")).toInt();
    // The forward-only cursor is finished before the update of the same table.
    query.finish();
    // The click is saved before the item is looked up, so it counts even when the item is gone or
    // has no link.
    exec(db, QStringLiteral("Update oViews Set View_Clicked = :Clicked Where View_Id = :Id"),
         {{QStringLiteral(":Clicked"), true}, {QStringLiteral(":Id"), state.ViewId}});
    const std::vector<TNewsRow> news = readNews(db);
    const TNewsRow* item = findNews(news, newsId);
    if (item && !item->Link.trimmed().isEmpty())
        env.OpenLink(item->Link);
}

} // namespace telvaran
