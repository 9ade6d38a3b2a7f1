// Every kind of failure said in Hungarian: the program's fixed text where it has one, and what the tool adds in a
// paragraph of its own.

#include "app/error_text.h"

#include "app/hungarian_text.h"
#include "app/message_boxes.h"
#include "provisioning/connection/error_text.h"
#include "provisioning/texts/statement_texts.h"

using bolvexa::ErrorKind;
using bolvexa::NoteKind;

namespace {

QString q(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// "A" or "Az" before a word at the start of a sentence.
QString leadingArticle(const QString& word) {
    QString article = articleFor(word);
    // Changes the first character alone, so "az" becomes "Az" and "a" becomes "A". The access to
    // character 0 needs articleFor to have returned at least one character.
    article[0] = article.at(0).toUpper();
    return article;
}

// Joins the items in the order they come: "vevo" and "szamla" give "vevo, szamla". An empty list
// gives an empty string, so holding() and described() test for it first and choose another
// sentence.
QString listed(const std::vector<std::string>& items) {
    QStringList parts;
    for (const auto& item : items) {
        parts << q(item);
    }
    return parts.join(QStringLiteral(", "));
}

// The action a value names ("the create run", "The drop"), as the Hungarian sentence names it: the subject, or the
// object of "futtassa".
QString actionSubject(const std::string& action) {
    if (action == "the drop" || action == "The drop") {
        return QStringLiteral("A törlés");
    }
    if (action == "the restore" || action == "The restore") {
        return QStringLiteral("A visszaállítás");
    }
    // Whatever is neither the drop nor the restore is taken for the create run, an empty or new
    // action name included. An action added to the tool needs a test of its own above, or its
    // errors would speak of creation.
    return QStringLiteral("A létrehozás");
}

// Has to know the same actions as actionSubject, since the two differ just in the case ending and
// the capital letter. The words follow "Futtassa" inside a sentence, so they start in lower case:
// "The drop" gives "Futtassa a törlést ...".
QString actionObject(const std::string& action) {
    if (action == "the drop" || action == "The drop") {
        return QStringLiteral("a törlést");
    }
    if (action == "the restore" || action == "The restore") {
        return QStringLiteral("a visszaállítást");
    }
    return QStringLiteral("a létrehozást");
}

// An object's kind as the information schema's word names it in the tool's values ("table", "view", "procedure").
QString objectKind(const std::string& word) {
    // The English words are plain ASCII in lower case and are compared as Latin-1, while the
    // Hungarian ones hold accented letters in UTF-8 and go through fromUtf8.
    static const std::pair<const char*, const char*> kinds[] = {
        {"table", "tábla"},       {"base table", "tábla"}, {"view", "nézet"},       {"procedure", "eljárás"},
        {"function", "függvény"}, {"event", "esemény"},    {"sequence", "sorozat"}, {"system view", "rendszernézet"},
    };
    const QString lower = q(word).toLower();
    for (const auto& [english, hungarian] : kinds) {
        if (lower == QLatin1String(english)) {
            return QString::fromUtf8(hungarian);
        }
    }
    // A word without a row goes into the sentence as it was given, with its own capitals, so an
    // unknown kind still gets named.
    return q(word);
}

// "a vevő tábla" from "table vevő": an item of the list of names Windows-1250 cannot hold.
QString namedObject(const std::string& item) {
    // Splits at the first space, so the kind must be a single word while the name may contain
    // spaces: "table vevő régi" gives the kind "table" and the name "vevő régi". Without a space,
    // npos + 1 wraps to 0 and the whole item serves as name and as kind.
    const auto space = item.find(' ');
    const QString name = q(item.substr(space + 1));
    return QStringLiteral("%1 %2 %3").arg(articleFor(name), name, objectKind(item.substr(0, space)));
}

// A kept definition the restore names, with why: "a szamlaz eljárás (…)".
QString definitionsText(const std::vector<bolvexa::DefinitionFinding>& found) {
    using bolvexa::DefinitionFault;
    QStringList items;
    for (const auto& definition : found) {
        const QString definer = q(definition.definer);
        QString why;
        // Has no default, so a new DefinitionFault leaves why empty and the item ends in "()"
        // until it gets a case here. The three faults about the DEFINER account name it in the
        // reason, the others have no use for it.
        switch (definition.fault) {
        case DefinitionFault::notCreate:
            why = QStringLiteral("nem CREATE utasítás");
            break;
        case DefinitionFault::otherKind:
            why = QStringLiteral("más fajtájú objektumot hoz létre");
            break;
        case DefinitionFault::otherName:
            why = QStringLiteral("más nevű objektumot hoz létre");
            break;
        case DefinitionFault::otherDatabase:
            why = QStringLiteral("más adatbázisban hoz létre objektumot");
            break;
        case DefinitionFault::unreadableHead:
            why = QStringLiteral("az eleje nem olyan, amilyet a kiszolgáló ír");
            break;
        case DefinitionFault::definerChanged:
            why =
                QStringLiteral("DEFINER fiókja %1, nem az, amelyet a kiszolgáló a törléskor megnevezett").arg(definer);
            break;
        case DefinitionFault::definerRights:
            why =
                QStringLiteral("DEFINER fiókja %1, amelynek a bolvexa adatbázison kívül is vannak jogai").arg(definer);
            break;
        case DefinitionFault::definerUnknown:
            why = QStringLiteral("DEFINER fiókja %1, amelynek a jogai nem nézhetők meg").arg(definer);
            break;
        }
        const QString name = q(definition.name);
        // The four values go in with one arg call, which fills the markers in a single pass: a
        // "%1" inside an object's name or a definer stays as text. With chained calls it would be
        // taken for a marker.
        items << QStringLiteral("%1 %2 %3 (%4)").arg(articleFor(name), name, objectKind(definition.kind), why);
    }
    return items.join(QStringLiteral(", "));
}

// Starts and ends with a line break when there are sessions. The ending one matters to
// hungarianText, which then puts the next sentence at the start of a line; without sessions the
// result is empty and the caller's sentence simply goes on.
QString sessionsText(const std::vector<bolvexa::SessionInfo>& sessions) {
    if (sessions.empty()) {
        return {};
    }
    QString text = QStringLiteral("\nA kiszolgáló többi munkamenete:");
    for (const auto& session : sessions) {
        // Session 12 of root@localhost with the command Query becomes the indented line "12.
        // munkamenet: root@localhost, Query"; a running statement is added to the same line below
        // when there is one.
        text += QStringLiteral("\n  %1. munkamenet: %2, %3").arg(q(session.id), q(session.account), q(session.command));
        if (!session.running.empty()) {
            text += QStringLiteral(", futó utasítás: %1").arg(q(session.running));
        }
    }
    return text + QLatin1Char('\n');
}

// What a database left behind holds.
QString holding(const std::optional<std::vector<std::string>>& tables) {
    // No value means that the look into the database failed, an empty list that it succeeded and
    // found no table. The results are half sentences without a full stop, since leftText closes
    // them.
    if (!tables) {
        return QStringLiteral("a tartalmát nem sikerült megnézni");
    }
    return tables->empty() ? QStringLiteral("egy tábla sincs benne")
                           : QStringLiteral("ezek a táblák vannak benne: %1").arg(listed(*tables));
}

// What a new look after a lost connection found in a database.
QString described(const std::optional<std::vector<std::string>>& tables, const std::string& database) {
    const QString name = q(database);
    // Here no value means that the database does not exist, unlike in holding(), where it means
    // that the look failed. Mixing the two up would report a database as gone that was merely
    // unreadable.
    if (!tables) {
        return QStringLiteral("%1 %2 adatbázis nem létezik").arg(articleFor(name), name);
    }
    if (tables->empty()) {
        return QStringLiteral("%1 %2 adatbázis létezik, de egy tábla sincs benne").arg(articleFor(name), name);
    }
    // The first arg call fills %1 and %2, and each later one takes the lowest marker left, so the
    // count lands in %3 and the names in %4. Tables vevo and szamla in bolvexa give "a bolvexa
    // adatbázisban 2 tábla van (vevo, szamla)".
    return QStringLiteral("%1 %2 adatbázisban %3 tábla van (%4)")
        .arg(articleFor(name), name)
        .arg(tables->size())
        .arg(listed(*tables));
}

// The advice of the kinds in which another session stands in the way: objectsKeepComing,
// tableInUse and tableHeld. It is built when the program starts, so no static object of another
// source file may ask for an error text in its constructor.
const QString kTryAgain = QStringLiteral("Zárja be a számlázóprogramot, és próbálja újra!");

// The server's own tool that backs a database up: MySQL's is mysqldump, MariaDB's mariadb-dump.
QString dumpTool(const bolvexa::ErrorValues& v) {
    return v.mySql ? QStringLiteral("mysqldump") : QStringLiteral("mariadb-dump");
}

// What a lock wait names, as the subject of a sentence: a table (or view) of bolvexa, or a procedure or function.
QString heldObject(const bolvexa::ErrorValues& v) {
    // name holds the type of the object here, and whatever is neither PROCEDURE nor FUNCTION
    // counts as a table, an empty name included. The words end in the accusative, because the
    // callers go on with the other session that uses or holds the object.
    if (v.name == "PROCEDURE") {
        return QStringLiteral("A bolvexa adatbázis %1 tárolt eljárását").arg(q(v.table));
    }
    if (v.name == "FUNCTION") {
        return QStringLiteral("A bolvexa adatbázis %1 függvényét").arg(q(v.table));
    }
    return QStringLiteral("A bolvexa adatbázis %1 tábláját").arg(namedTable(q(v.table)));
}

// The kind's own Hungarian text: what happened, and what to do next (said after the sentence that nothing was
// changed).
// The tables of a copy the restore could not open and left there ("kivéve a … táblát, …"), and the way on.
QString tablesLeftText(const std::vector<std::string>& tables) {
    QStringList named;
    for (const auto& table : tables) {
        named << namedTable(q(table));
    }
    const QString first = named.isEmpty() ? QString() : named.front();
    // Begins in lower case and ends with a full stop, since both callers put the first half of the
    // sentence before it. A count of exactly 1 picks the singular; the plural takes the rest, an
    // empty list too.
    return (named.size() == 1 ? QStringLiteral("kivéve %1 %2 táblát, amelyet a kiszolgáló nem tud megnyitni (a "
                                               "fájljai sérültek vagy hiányoznak): ez a mentésben marad.")
                                    .arg(articleFor(first), first)
                              : QStringLiteral("kivéve ezeket a táblákat, amelyeket a kiszolgáló nem tud megnyitni (a "
                                               "fájljaik sérültek vagy hiányoznak): %1; ezek a mentésben maradnak.")
                                    .arg(named.join(QStringLiteral(", "))));
}

const QString kRepairAndRestore =
    QStringLiteral("Javítsa ki a táblát a mentésben (REPAIR TABLE), vagy ha nincs benne megőrzendő adat, törölje "
                   "(DROP TABLE IF EXISTS), majd futtassa újra a bolvexa-create-cli restore parancsot!");

struct Said {
    QString what;
    QString next;
};

Said kindText(const bolvexa::DatabaseError& error) {
    // The meaning of a value depends on the kind: name is the action for replicaServer, the user
    // for checkMayNotMakeTables and the engine for engineRefused. A case must therefore read the
    // values by what its own kind puts in them, not by analogy with a neighbouring case.
    const bolvexa::ErrorValues& v = error.values();
    switch (error.kind()) {
    // These kinds add nothing of their own, so the message consists of the fixed text and whatever
    // the notes and the unchanged sentence bring.
    case ErrorKind::serverRefused:
    case ErrorKind::accessDenied:
    case ErrorKind::noServerAnswered:
    case ErrorKind::connectionLost:
    case ErrorKind::noConnection:
    case ErrorKind::clientLibraryMissing:
        return {};
    // number is the wait in seconds and flag tells what was waited for: true for the answer to
    // connecting, false for the answer to a statement. With 30 and false the text says that the
    // server did not answer the statement within 30 seconds.
    case ErrorKind::serverSilent:
        return {
            QStringLiteral("Az adatbázis-kiszolgáló %1 másodpercen belül nem válaszolt %2: leállt, lefagyott vagy "
                           "valamire vár (megtelt a lemez?). A művelet itt leállt: a program ez után az utasítás után "
                           "semmit sem küldött el.")
                .arg(v.number)
                .arg(v.flag ? QStringLiteral("a kapcsolódásra") : QStringLiteral("az utasításra")),
            {}};
    case ErrorKind::replicaServer:
        return {QStringLiteral("Az adatbázis-kiszolgáló replika (elsődleges kiszolgálója: %1): a bolvexa adatbázist "
                               "replikációval kapja az elsődleges kiszolgálótól, és a replikán tett változtatások "
                               "később megállítják a replikációt.")
                    .arg(listed(v.items)),
                QStringLiteral("Futtassa %1 az elsődleges kiszolgálón!").arg(actionObject(v.name))};
    case ErrorKind::readOnlyServer:
        return {QStringLiteral("Az adatbázis-kiszolgáló csak olvasható (read_only = ON), és nem nevez meg elsődleges "
                               "kiszolgálót, amelytől replikálna."),
                QStringLiteral("Futtassa %1 azon a kiszolgálón, amely a változtatásokat fogadja (az elsődlegesen), "
                               "vagy szüntesse meg a csak olvasható állapotot (SET GLOBAL read_only = OFF), ha ennek "
                               "a kiszolgálónak kell fogadnia őket!")
                    .arg(actionObject(v.name))};
    case ErrorKind::groupReplicationMember:
        return {QStringLiteral("Az adatbázis-kiszolgáló %1 %2 Group Replication-csoport tagja (%3): a csoport nem "
                               "fogad MyISAM-táblákat, a bolvexa táblái pedig MyISAM-táblák.")
                    .arg(articleFor(q(v.detail)), q(v.detail), q(v.table)),
                QStringLiteral("Futtassa %1 egy csoporton kívüli kiszolgálón!").arg(actionObject(v.name))};
    case ErrorKind::checkMayNotMakeTables:
        return {QStringLiteral("Az ellenőrzés nem tudja összevetni a bolvexa tábláit: minden táblát ideiglenes "
                               "táblaként elkészít a bolvexa adatbázisban, de %1 %2 felhasználó ott nem hozhat "
                               "létre ideiglenes táblát (nincs CREATE TEMPORARY TABLES jogosultsága a bolvexa.* "
                               "objektumokra). A kiszolgáló üzenete: %3")
                    .arg(articleFor(q(v.name)), q(v.name), q(v.server)),
                QStringLiteral("Adja meg a felhasználónak ezt a jogosultságot, vagy ellenőrizzen rendszergazdaként!")};
    // flag picks the privilege names: MySQL's SYSTEM_VARIABLES_ADMIN or SESSION_VARIABLES_ADMIN,
    // or else MariaDB's BINLOG ADMIN. The five values go in with one arg call, so a percent sign
    // with a digit in the server's message is not filled in.
    case ErrorKind::checkWouldWriteBinaryLog:
        return {QStringLiteral("Az ellenőrzés saját ideiglenes táblákkal veti össze a táblákat, és ez a kiszolgáló "
                               "ezeket beírná a bináris naplójába (binlog_format = %1), ahol egy replika saját "
                               "tranzakcióinak venné őket, %2 %3 felhasználó pedig nem zárhatja ki a munkamenetét a "
                               "bináris naplóból (a SET SESSION sql_log_bin = 0 utasításhoz %4 jogosultság kell), "
                               "ezért az ellenőrzés elmaradt. A kiszolgáló üzenete: %5")
                    .arg(q(v.detail), articleFor(q(v.name)), q(v.name),
                         v.flag ? QStringLiteral("SYSTEM_VARIABLES_ADMIN vagy SESSION_VARIABLES_ADMIN")
                                : QStringLiteral("BINLOG ADMIN"),
                         q(v.server)),
                QStringLiteral("Ellenőrizzen rendszergazdaként, vagy adja meg a felhasználónak ezt a "
                               "jogosultságot!")};
    case ErrorKind::galeraWithoutMyIsam:
        return {QStringLiteral("Az adatbázis-kiszolgáló egy Galera-fürt csomópontja (wsrep_on = ON), és a beállítása "
                               "(%1) mellett nem replikálja a MyISAM-táblák sorait: a bolvexa táblái MyISAM-táblák, "
                               "így a többi csomópont sorok nélkül kapná meg őket.")
                    .arg(q(v.name)),
                QStringLiteral("Vegye fel a REPLICATE_MYISAM értéket a wsrep_mode beállításba minden csomóponton "
                               "(SET GLOBAL wsrep_mode = 'REPLICATE_MYISAM', és a kiszolgáló beállítófájljaiban), "
                               "majd próbálja újra!")};
    case ErrorKind::loginMayNotGrant:
        return {(v.name.empty() ? QStringLiteral("A program bejelentkezése")
                                : QStringLiteral("%1 %2 bejelentkezés").arg(articleFor(q(v.name)), q(v.name))) +
                    QStringLiteral(" nem adhat jogosultságot más fiókoknak (nincs GRANT OPTION joga), a létrehozás "
                                   "pedig minden jogosultságot megad a bolvexa@localhost fióknak."),
                QStringLiteral("Indítsa a létrehozást olyan rendszergazdai bejelentkezéssel, amelynek ALL PRIVILEGES "
                               "ON *.* WITH GRANT OPTION joga van (például root)!")};
    case ErrorKind::passwordTooLong:
        return {QStringLiteral("A jelszó %1 bájt hosszú, a MySQL pedig legfeljebb %2 bájtos jelszót fogad el "
                               "(caching_sha2_password).")
                    .arg(v.number)
                    .arg(v.limit),
                QStringLiteral("Válasszon rövidebb jelszót!")};
    case ErrorKind::passwordPolicy:
        // detail follows the colon with no space between, so it has to bring its own space or line
        // break. The line break at the end makes hungarianText start the next sentence on a line
        // of its own.
        return {QStringLiteral("A kiszolgáló jelszószabálya nem fogadta el a jelszót (%1). A kiszolgáló indoklása:%2\n")
                    .arg(listed(v.items), q(v.detail)),
                QStringLiteral("Válasszon olyan jelszót, amelyet a szabály elfogad (például hosszabbat, kis- és "
                               "nagybetűvel, számjeggyel és írásjellel), és indítsa újra a létrehozást!")};
    case ErrorKind::passwordFormUnavailable:
        return {QStringLiteral("Az adatbázis-kiszolgáló a fiók jelszavát olyan formában tárolná, amilyet a program "
                               "nem készít (%1): MySQL-en a program a jelszó caching_sha2_password-lenyomatát küldi "
                               "CRYPT5 formában ($A$), hogy maga a jelszó ne kerüljön a kiszolgáló naplóiba.")
                    .arg(q(v.name)),
                QStringLiteral("Állítsa be a kiszolgálót úgy, hogy ezt a formát elfogadja "
                               "(caching_sha2_password_storage_format = CRYPT5, a caching_sha2_password bővítményt "
                               "megengedő authentication_policy), majd indítsa újra a létrehozást!")};
    case ErrorKind::passwordWouldBeLogged:
        return {
            QStringLiteral("A kiszolgáló jelszószabályának (%1) magát a jelszót kell megvizsgálnia, ezért a "
                           "jelszó begépelt formájában jutna el a kiszolgálóhoz, a kiszolgáló pedig az utasításokat "
                           "érkezésükkor változatlanul írja az általános naplójába (%2): a jelszó olvashatóan "
                           "állna a naplóban.")
                .arg(listed(v.items), q(v.name)),
            QStringLiteral("Kapcsolja ki a nyers naplózást (SET GLOBAL log_raw = OFF) vagy az általános naplót "
                           "(SET GLOBAL general_log = OFF) a létrehozás idejére, majd indítsa újra a "
                           "létrehozást!")};
    case ErrorKind::viewInPlaceOfTable:
        return {QStringLiteral("A bolvexa adatbázisban %1 nevű nézet áll ott, ahol a létrehozás táblát készít: a "
                               "program a mintaadatokat a nézeten át a mögötte álló táblába írná.")
                    .arg(q(v.table)),
                QStringLiteral("Törölje a nézetet (DROP VIEW bolvexa.%1) vagy nevezze át, majd indítsa újra a "
                               "létrehozást!")
                    .arg(q(v.table))};
    case ErrorKind::viewWhereCopyBrings:
        return {QStringLiteral("A bolvexa adatbázisban %1 nevű nézet áll ott, ahová %2 %3 mentés egy ugyanilyen nevű "
                               "táblát hozna vissza.")
                    .arg(q(v.table), articleFor(q(v.database)), q(v.database)),
                QStringLiteral("Nevezze át vagy törölje a nézetet, majd indítsa újra a visszaállítást!")};
    case ErrorKind::tableWithTrigger:
        return {QStringLiteral("A bolvexa adatbázis %1 táblájához %2 %3 trigger tartozik, triggeres táblát pedig nem "
                               "lehet másik adatbázisba áthelyezni az adatai megőrzéséhez.")
                    .arg(namedTable(q(v.table)), articleFor(q(v.name)), q(v.name)),
                QStringLiteral("Mentse el a trigger definícióját (SHOW CREATE TRIGGER bolvexa.%1), törölje a "
                               "triggert (DROP TRIGGER bolvexa.%1), majd próbálja újra!")
                    .arg(q(v.name))};
    // detail is the table that holds the key and opens the sentence, name is the key, and table is
    // the one in bolvexa that it refers to. The ALTER TABLE in the advice acts on the referring
    // table, so it takes detail and not table.
    case ErrorKind::foreignKeyInto:
        return {QStringLiteral("%1 %2 tábla %3 %4 idegen kulccsal hivatkozik a bolvexa adatbázis %5 táblájára, és a "
                               "helyén maradna, miközben %5 tábla az adatai megőrzéséhez másik adatbázisba kerül.")
                    .arg(leadingArticle(q(v.detail)), q(v.detail), articleFor(q(v.name)), q(v.name), q(v.table)),
                QStringLiteral("Törölje az idegen kulcsot (ALTER TABLE %1 DROP FOREIGN KEY %2), majd próbálja újra!")
                    .arg(q(v.detail), q(v.name))};
    // For the action "the drop" with number 600 and limit 500 this reads "A törlés 600 táblát
    // helyezne át" and "egyszerre legfeljebb 500 táblát". The advice offers a way without moving:
    // dump the database, then drop it without keeping its tables.
    case ErrorKind::tooManyTables:
        return {QStringLiteral("%1 %2 táblát helyezne át egyetlen utasítással, amely mindegyiket, és velük az iroda "
                               "munkáját is, másodpercekig lefoglalná; egyszerre legfeljebb %3 táblát helyez át.")
                    .arg(actionSubject(v.name))
                    .arg(v.number)
                    .arg(v.limit),
                QStringLiteral("Előbb mentse el az adatbázist (%1 bolvexa > bolvexa.sql), és törölje a táblái "
                               "megtartása nélkül (bolvexa-create-cli drop --discard-records), vagy vigye ki a bolvexa "
                               "adatbázisból a már nem szükséges táblákat, majd próbálja újra!")
                    .arg(dumpTool(v))};
    // number is taken by the count of tables, so the size of the statement in bytes comes as text
    // in detail. The markers are filled in the order of the calls: action, tables, bytes, limit.
    case ErrorKind::statementTooLarge:
        return {QStringLiteral("%1 %2 táblát egyetlen, %3 bájtos utasítással helyezne át, a kiszolgáló pedig "
                               "legfeljebb %4 bájtos utasítást fogad el (max_allowed_packet).")
                    .arg(actionSubject(v.name))
                    .arg(v.number)
                    .arg(q(v.detail))
                    .arg(v.limit),
                QStringLiteral("Növelje a kiszolgáló max_allowed_packet beállítását (SET GLOBAL max_allowed_packet = "
                               "16777216), majd próbálja újra!")};
    // The braces give the locals a scope of their own; without them the later case labels would
    // jump past their initialisation, which C++ does not allow.
    case ErrorKind::namesOutsideWindows1250: {
        QStringList named;
        for (const auto& item : v.items) {
            named << namedObject(item);
        }
        const bool one = named.size() == 1;
        // Puts ", " between the names and " és " before the last one: three names read "x, y és
        // z". The list needs at least one item, because back() on an empty one is undefined.
        const QString list =
            one ? named.front()
                : named.mid(0, named.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" és ") + named.back();
        return {QStringLiteral("%1 %2 adatbázisban van %3, %4 Windows-1250 kódolással nem írható karakter áll: a "
                               "program a számlázóprogramhoz hasonlóan Windows-1250 kódolással beszél a "
                               "kiszolgálóval, és kérdőjelekkel olvasná %5, így az semmit sem nevezne meg.")
                    .arg(leadingArticle(q(v.database)), q(v.database), list,
                         one ? QStringLiteral("amelynek a nevében") : QStringLiteral("amelyek nevében"),
                         one ? QStringLiteral("a nevét") : QStringLiteral("a nevüket")),
                QStringLiteral("Nevezze át Windows-1250 karakterekből álló névre (táblát vagy nézetet RENAME TABLE, "
                               "eseményt ALTER EVENT … RENAME TO utasítással, eljárást vagy függvényt úgy, hogy az új "
                               "néven újra létrehozza, a régit pedig törli), majd próbálja újra!")};
    }
    case ErrorKind::noSuchCopy:
        return {QStringLiteral("Nincs %1 nevű mentés, amelyben volna valami (a mentéseket a bolvexa-create-cli copies "
                               "parancs sorolja fel).")
                    .arg(q(v.database)),
                {}};
    case ErrorKind::eventSchedulerDisabled:
        // flag tells which action met the disabled scheduler: set, it is the restore, which could
        // not make the kept events again; clear, it is the drop, which could not see the events it
        // would have to keep.
        if (v.flag) {
            return {QStringLiteral("Az adatbázis-kiszolgáló eseményütemezője ki van kapcsolva (event_scheduler = "
                                   "DISABLED), és az így indított kiszolgáló egy eseményt sem tud létrehozni: a "
                                   "visszaállítás nem tudná újra létrehozni azokat az eseményeket, amelyeknek a "
                                   "definícióját %1 %2 másolat őrzi.")
                        .arg(articleFor(q(v.database)), q(v.database)),
                    QStringLiteral("Indítsa a kiszolgálót OFF vagy ON állású eseményütemezővel (event_scheduler a "
                                   "beállításai között), majd indítsa újra a visszaállítást!")};
        }
        return {QStringLiteral("Az adatbázis-kiszolgáló eseményütemezője ki van kapcsolva (event_scheduler = "
                               "DISABLED), és az így indított kiszolgáló egy eseményt sem mutat: a törlés nem tudja "
                               "megőrizni a bolvexa adatbázis eseményeinek definícióját, az adatbázis törlése pedig "
                               "azokat is törölné."),
                QStringLiteral("Indítsa a kiszolgálót OFF vagy ON állású eseményütemezővel (event_scheduler a "
                               "beállításai között), és törölje újra, vagy a bolvexa mentése után (%1 --events) "
                               "törölje a bolvexa-create-cli drop --discard-records paranccsal!")
                    .arg(dumpTool(v))};
    case ErrorKind::objectCannotMove:
        return {QStringLiteral("A bolvexa adatbázisban van egy %1 típusú objektum (%2), amelyet a törlés sem "
                               "áthelyezni, sem definícióként megőrizni nem tud.")
                    .arg(q(v.name), q(v.table)),
                QStringLiteral("Mentse el és törölje, majd indítsa újra a törlést!")};
    case ErrorKind::routineGrantsUnreadable:
        return {QStringLiteral("A bolvexa adatbázisban eljárások vagy függvények vannak, és a kiszolgáló a "
                               "törlésükkor a rájuk adott jogokat is törli, de ez a bejelentkezés nem olvashatja "
                               "ezeket a jogokat (mysql.procs_priv), így a törlés nem tudná megőrizni őket."),
                QStringLiteral("Törölje olyan rendszergazdaként, aki olvashatja a mysql adatbázist!")};
    case ErrorKind::objectsKeepComing:
        return {QStringLiteral("Egy másik munkamenet újabb és újabb táblákat vagy más objektumokat hoz létre a "
                               "bolvexa adatbázisban, miközben a törlés félreteszi őket."),
                kTryAgain};
    // The bare name goes in, not the longer form of namedTable, since it is pasted into RENAME
    // TABLE. The marker in "%1_iroda" ends at the underscore, so table x gives "RENAME TABLE
    // bolvexa.x TO bolvexa.x_iroda".
    case ErrorKind::toolsTableName:
        return {QStringLiteral("A bolvexa adatbázisban van egy %1 nevű tábla. Ezt a nevet a program a saját táblájának "
                               "adja abban a másolatban, amelybe a bolvexa tábláit áthelyezi (a másolat jelölésének, "
                               "illetve a nézetek, eljárások, függvények és események definícióinak), ezért a törlés "
                               "nem tudja oda áthelyezni.")
                    .arg(q(v.table)),
                QStringLiteral("Nevezze át a táblát (RENAME TABLE bolvexa.%1 TO bolvexa.%1_iroda), majd törölje újra "
                               "az adatbázist!")
                    .arg(q(v.table))};
    case ErrorKind::tableInUse: {
        // The value "bolvexa" in table stands for the whole database, so it is tested before
        // heldObject, which would call it a table.
        const QString subject = v.table == "bolvexa" ? QStringLiteral("A bolvexa adatbázist") : heldObject(v);
        QString stopped;
        // number carries the WaitPhase here, not seconds; the seconds come from kLockWaitSeconds.
        // The phase texts keep their %1 open, and it is filled once when the sentence is put
        // together below. A phase without a case would leave stopped empty and the reason missing.
        switch (static_cast<bolvexa::WaitPhase>(v.number)) {
        case bolvexa::WaitPhase::closingCheck:
            stopped = QStringLiteral("az új táblák ellenőrzése %1 másodpercig várt rá, és ott leállt, mielőtt az új "
                                     "táblák a korábbiak helyére kerültek volna.");
            break;
        case bolvexa::WaitPhase::check:
            stopped = QStringLiteral("az ellenőrzés %1 másodpercig várt rá, és ott leállt.");
            break;
        case bolvexa::WaitPhase::drop:
            stopped = QStringLiteral("a törlés %1 másodpercig várt rá, és ott leállt.");
            break;
        case bolvexa::WaitPhase::statement:
            stopped = QStringLiteral("a művelet %1 másodpercig várt rá, és ott leállt.");
        }
        // A filled name means a procedure or function, which may also be held by an open
        // transaction that called it, so the hint about that is left out for tables. The session
        // list comes last because it ends in a line break.
        return {subject + QStringLiteral(" egy másik munkamenet használja") +
                    (v.name.empty() ? QString()
                                    : QStringLiteral(" (futtatja, vagy egy még nyitott tranzakcióban meghívta)")) +
                    QStringLiteral(": ") + stopped.arg(bolvexa::sql::kLockWaitSeconds) + sessionsText(v.sessions),
                kTryAgain};
    }
    case ErrorKind::tableHeld:
        return {heldObject(v) + QStringLiteral(" egy másik munkamenet foglalja."), kTryAgain};
    // flag separates MySQL's LOCK INSTANCE FOR BACKUP from MariaDB's BACKUP STAGE, and both halves
    // test it, as the lock has to be released by the matching statement: UNLOCK INSTANCE or BACKUP
    // STAGE END.
    case ErrorKind::backupLock:
        return {QStringLiteral("Az adatbázis-kiszolgálót egy másik munkamenet mentéshez zárolta (FLUSH TABLES WITH "
                               "READ LOCK vagy %1): a művelet egyik utasítása a mentés zárára várt, és a program ott "
                               "leállította.")
                        .arg(v.flag ? QStringLiteral("LOCK INSTANCE FOR BACKUP") : QStringLiteral("BACKUP STAGE")) +
                    sessionsText(v.sessions),
                QStringLiteral("Várja meg, amíg a mentés véget ér (%1), majd próbálja újra!")
                    .arg(v.flag ? QStringLiteral("UNLOCK TABLES vagy UNLOCK INSTANCE a zárat tartó munkamenetben, "
                                                 "vagy a munkamenet vége")
                                : QStringLiteral("UNLOCK TABLES vagy BACKUP STAGE END a zárat tartó munkamenetben"))};
    case ErrorKind::runLockHeld: {
        QString what = QStringLiteral("Ezen a kiszolgálón már fut a bolvexa adatbázis egy másik létrehozása vagy "
                                      "törlése (egy másik Bolvexa_Create ablakban vagy a parancssori programban).");
        // The session list may be empty, and the first sentence then stands alone. If there are
        // sessions, the first is named as the holder, so the thrower has to put it in front.
        if (!v.sessions.empty()) {
            const auto& holder = v.sessions.front();
            // Leaves its bracket open for the lines below, which close it with or without the
            // running statement. Session 7, holding the lock for 12 seconds as root@localhost with
            // Sleep, gives "a 7. munkamenet tartja 12 másodperce (root@localhost, Sleep)."
            what += QStringLiteral(" A zárat a %1. munkamenet tartja %2 másodperce (%3, %4")
                        .arg(q(holder.id), q(holder.heldFor), q(holder.account), q(holder.command));
            what += holder.running.empty() ? QStringLiteral(").")
                                           : QStringLiteral(", futó utasítás: %1).").arg(q(holder.running));
        }
        return {what, QStringLiteral("Várja meg, amíg véget ér (vagy zárja le a zárat tartó munkamenetet), majd "
                                     "próbálja újra!")};
    }
    case ErrorKind::engineRefused:
        return {QStringLiteral("A kiszolgáló új táblát csak %1 tárolómotorral enged létrehozni, a bolvexa táblái "
                               "viszont MyISAM-táblák.")
                    .arg(q(v.name)),
                {}};
    case ErrorKind::madeOtherwise:
        return {QStringLiteral("A kiszolgáló másképp hozta létre ezeket a táblákat, mint ahogy a létrehozás kéri: %1.")
                    .arg(q(v.table)),
                QStringLiteral("Az eltéréseket a parancssori program sorolja fel (bolvexa-create-cli create).")};
    case ErrorKind::defaultsOtherwise:
        return {QStringLiteral("A kiszolgáló a bolvexa adatbázis alapértelmezéseit %1 értékre állította, a létrehozás "
                               "pedig latin2/latin2_hungarian_ci értéket ad meg.")
                    .arg(q(v.name)),
                {}};
    case ErrorKind::otherFileSystem:
        return {QStringLiteral("A bolvexa adatbázis más fájlrendszeren van, mint a kiszolgáló adatkönyvtára (a mappája "
                               "ott egy másik csatolásra mutató hivatkozás), ezért a kiszolgáló nem tud táblákat "
                               "áthelyezni bele vagy belőle: egy tábla fájljait nem lehet átnevezni egyik "
                               "fájlrendszerről a másikra."),
                QStringLiteral("Helyezze vissza a bolvexa mappát a kiszolgáló adatkönyvtárába (leállított "
                               "kiszolgálónál), vagy a bolvexa mentése után (%1) törölje a bolvexa-create-cli drop "
                               "--discard-records paranccsal, amely semmit sem őriz meg; majd próbálja újra!")
                    .arg(dumpTool(v))};
    // The first value that is filled decides the reason, in the order server, name, number,
    // detail; the granted privileges in items come last. An error with two of them filled gets the
    // earlier one reported.
    case ErrorKind::accountCheckFailed: {
        QString what = QStringLiteral("A bolvexa@localhost fiók elkészült, de a létrehozást záró ellenőrzés nem tudott "
                                      "vele dolgozni a helyi socketen át a megadott jelszóval");
        if (!v.server.empty()) {
            return {what + QLatin1Char('.'), {}};
        }
        if (!v.name.empty()) {
            return {what + QStringLiteral(": ") + q(v.name), {}};
        }
        if (v.number > 0) {
            return {what + QStringLiteral(": a kiszolgáló %1 másodpercen belül nem válaszolt.").arg(v.number), {}};
        }
        // An empty items also leads here, so that the heading about missing privileges below is
        // not followed by an empty list.
        if (!v.detail.empty() || v.items.empty()) {
            return {what + QStringLiteral(": a kiszolgáló %1 fiókként engedte be.").arg(q(v.detail)), {}};
        }
        what += QStringLiteral(": nincs minden jogosultsága minden adatbázisra; a kiszolgáló ezeket sorolja fel:");
        for (const auto& grant : v.items) {
            what += QStringLiteral("\n  ") + q(grant);
        }
        return {what, {}};
    }
    case ErrorKind::folderLeft:
    case ErrorKind::folderRefused: {
        // files is a clause without a full stop, as both sentences below set it in after a colon
        // and bring their own ending.
        QString files;
        if (v.items.empty()) {
            files = QStringLiteral("van benne egy fájl, amely egyik táblához sem tartozik (például egy javítás után "
                                   "maradt .BAK fájl)");
        } else if (v.items.size() == 1) {
            files = QStringLiteral("van benne egy fájl, amely egyik táblához sem tartozik: %1").arg(listed(v.items));
        } else {
            files =
                QStringLiteral("vannak benne fájlok, amelyek egyik táblához sem tartoznak: %1").arg(listed(v.items));
        }
        // The two kinds differ in what is already gone: with folderRefused the server did not drop
        // the database, with folderLeft its tables are deleted and the database is merely still
        // listed.
        if (error.kind() == ErrorKind::folderRefused) {
            return {QStringLiteral("A kiszolgáló nem törölte a bolvexa adatbázist, mert az adatkönyvtárában lévő "
                                   "mappája nem üres: %1.")
                        .arg(files),
                    QStringLiteral("Távolítsa el a fájlt a kiszolgáló adatkönyvtárában lévő bolvexa mappából, és "
                                   "indítsa újra a törlést!")};
        }
        return {QStringLiteral("A bolvexa adatbázis táblái törlődtek, de a kiszolgáló ott hagyta az adatbázis "
                               "mappáját: %1, ezért a bolvexa továbbra is adatbázisként szerepel.")
                    .arg(files),
                QStringLiteral("Távolítsa el a fájlt a kiszolgáló adatkönyvtárában lévő bolvexa mappából, és indítsa "
                               "újra a törlést!")};
    }
    case ErrorKind::tablesNotMoved: {
        const QString copy = q(v.database);
        QString what =
            QStringLiteral("%1 %2 mentés visszakerült a bolvexa adatbázisba, ").arg(leadingArticle(copy), copy) +
            tablesLeftText(v.items);
        // detail is the database that took bolvexa's earlier tables. When it is empty there is
        // none to name and the sentence is left out; definitionsNotMade and definitionsRefused
        // treat it the same way.
        if (!v.detail.empty()) {
            what += QStringLiteral(" A bolvexa korábbi táblái %1 %2 adatbázisban maradtak meg.")
                        .arg(articleFor(q(v.detail)), q(v.detail));
        }
        return {what, kRepairAndRestore};
    }
    case ErrorKind::definitionsNotMade: {
        const QString copy = q(v.database);
        // Two texts are filled separately and then joined, as both count their markers from %1.
        // flag tells whether the copy held tables that went back; if it is clear the sentence says
        // there were none. The last two values of the second text name the table in which the
        // definitions stay.
        QString what = (v.flag ? QStringLiteral("%1 %2 mentés táblái visszakerültek a bolvexa adatbázisba")
                               : QStringLiteral("%1 %2 mentésben nem volt tábla"))
                           .arg(leadingArticle(copy), copy) +
                       QStringLiteral(", de ezeket nem sikerült újra létrehozni, illetve újra megadni abból, amit a "
                                      "mentés őriz: %1. A %2.%3 táblában maradnak.")
                           .arg(listed(v.items), copy, q(v.name));
        if (!v.detail.empty()) {
            what += QStringLiteral(" A bolvexa korábbi táblái %1 %2 adatbázisban maradtak meg.")
                        .arg(articleFor(q(v.detail)), q(v.detail));
        }
        return {what, {}};
    }
    case ErrorKind::definersNeedConsent: {
        const QString copy = q(v.database);
        return {QStringLiteral("%1 %2 másolat olyan definíciókat őriz, amelyek a DEFINER fiókjuk jogaival futnának, "
                               "és bárki átírhatta őket, aki a másolatot írhatja: %3.")
                    .arg(leadingArticle(copy), copy, definitionsText(v.definitions)),
                QStringLiteral("Nézze át őket a másolatban; ha így kell létrehozni őket, indítsa újra a "
                               "visszaállítást a --yes kapcsolóval: bolvexa-create-cli restore %1 --yes")
                    .arg(copy)};
    }
    case ErrorKind::definitionsRefused: {
        const QString copy = q(v.database);
        // The definitions listed here were held back by the restore itself, while items, added
        // below, names those that could not be made again. Both lists can therefore appear in one
        // message.
        QString what = (v.flag ? QStringLiteral("%1 %2 másolat táblái visszakerültek a bolvexa adatbázisba")
                               : QStringLiteral("%1 %2 másolatban nem volt tábla"))
                           .arg(leadingArticle(copy), copy) +
                       QStringLiteral(", de a visszaállítás ezeket a megőrzött definíciókat nem küldte el, mert nem "
                                      "a mellettük megőrzött fajtájú és nevű objektumot létrehozó CREATE "
                                      "utasítások: %1.")
                           .arg(definitionsText(v.definitions));
        if (!v.items.empty()) {
            what += QStringLiteral(" Ezeket pedig nem sikerült újra létrehozni: %1.").arg(listed(v.items));
        }
        what += QStringLiteral(" A definíciójuk a %1.%2 táblában marad.").arg(copy, q(v.name));
        if (!v.detail.empty()) {
            what += QStringLiteral(" A bolvexa korábbi táblái %1 %2 adatbázisban maradtak meg.")
                        .arg(articleFor(q(v.detail)), q(v.detail));
        }
        return {what, {}};
    }
    }
    return {};
}

// made is a relative clause that fits between two commas, and after is a whole sentence or empty.
// With holding() in the last place, a database without tables reads "..., nem sikerült törölni;
// egy tábla sincs benne."
QString leftText(const QString& database, const QString& made, const std::optional<std::vector<std::string>>& tables,
                 const QString& after) {
    return QStringLiteral("%1 %2 adatbázist, %3, nem sikerült törölni; %4.")
               .arg(leadingArticle(database), database, made, holding(tables)) +
           (after.isEmpty() ? QString() : QLatin1Char(' ') + after);
}

QString noteText(const bolvexa::ErrorNote& note) {
    const QString database = q(note.database);
    // A note of an unlisted kind gets the empty text at the end, which hungarianText leaves out.
    switch (note.kind) {
    case NoteKind::buildLeft:
        // This database holds none of the office's records, so the promise that a later run
        // deletes it comes without a condition; copyLeft below adds "if it is empty", as the
        // earlier tables were meant to go there.
        return leftText(database, QStringLiteral("amelyben a létrehozás az új táblákat építette"), note.tables,
                        QStringLiteral("Az iroda adataiból semmi sincs benne; a következő létrehozás, törlés vagy "
                                       "visszaállítás törli."));
    case NoteKind::copyLeft:
        return leftText(database, QStringLiteral("amely a korábbi tábláknak készült"), note.tables,
                        QStringLiteral("A következő létrehozás, törlés vagy visszaállítás törli, ha üres."));
    case NoteKind::madeBolvexaLeft:
        return leftText(database, QStringLiteral("amelyet a létrehozás hozott létre"), note.tables, {});
    case NoteKind::restoreBuildLeft:
    case NoteKind::restoreAsideLeft:
    case NoteKind::restoreBolvexaLeft:
        // The three kinds share the closing sentence and differ in the clause alone. The last
        // branch has no test of its own, so a kind added to these labels would be described as the
        // database that the restore made.
        return leftText(database,
                        note.kind == NoteKind::restoreBuildLeft
                            ? QStringLiteral("amelyben a visszaállítás a mentésből hiányzó táblákat építette")
                        : note.kind == NoteKind::restoreAsideLeft
                            ? QStringLiteral("amely a bolvexa addigi tábláinak készült")
                            : QStringLiteral("amelyet a visszaállítás hozott létre a mentés visszahozásához"),
                        note.tables,
                        QStringLiteral("A következő létrehozás, törlés vagy visszaállítás törli, ha nincs benne "
                                       "semmi az iroda adataiból."));
    case NoteKind::dropCopyLeft:
        return leftText(database, QStringLiteral("amely a bolvexa tábláinak készült"), note.tables, {});
    case NoteKind::copyAsItWas:
        return QStringLiteral("%1 %2 mentés változatlan.").arg(leadingArticle(database), database);
    case NoteKind::dropPartWay: {
        QString text = QStringLiteral("A törlés félúton leállt, és visszatette, amit tudott.");
        if (note.tables) {
            text += QStringLiteral(" A bolvexa táblái %1 %2 adatbázisban vannak (%3), egyikük sem veszett el.")
                        .arg(articleFor(database), database, listed(*note.tables));
        }
        if (!note.items.empty()) {
            const QString table = q(note.name);
            // With flag set no object was made again and the front item stands in brackets as the
            // one text to show; with it clear, items lists the objects that are missing. The
            // markers differ in order between the two texts, and so do their arguments.
            text += note.flag ? QStringLiteral(" A nézetek, eljárások, függvények és események közül egy sem jött "
                                               "létre újra a bolvexa adatbázisban (%1); a definíciójuk a %2.%3 "
                                               "táblában maradt.")
                                    .arg(q(note.items.front()), database, table)
                              : QStringLiteral(" Ezek a nézetek, eljárások, függvények vagy események nem jöttek "
                                               "létre újra a bolvexa adatbázisban, a definíciójuk a %1.%2 táblában "
                                               "maradt: %3.")
                                    .arg(database, table, listed(note.items));
        }
        return text + QStringLiteral(" Visszaállításuk a parancssorból: bolvexa-create-cli restore %1").arg(database);
    }
    case NoteKind::tablesNotMoved:
        return QStringLiteral("A visszaállítás minden mást visszahozott, ") +
               tablesLeftText(note.tables.value_or(std::vector<std::string>{})) + QLatin1Char(' ') + kRepairAndRestore;
    case NoteKind::newTablesInPlace:
        return QStringLiteral("Az új táblák a helyükön vannak a bolvexa adatbázisban.");
    case NoteKind::keptRecords: {
        QStringList tables;
        // value_or returns a new vector by value, and the range-for keeps that temporary alive
        // until the loop ends.
        for (const auto& table : note.tables.value_or(std::vector<std::string>{})) {
            tables << q(table);
        }
        // lookStop counts just with flag set; otherwise none is passed and keptRecordsText leaves
        // out its remark about tables that could not be looked into. The front item goes in as the
        // refusal, and an empty text if there is no item.
        return keptRecordsText(database, tables, note.flag ? note.lookStop : bolvexa::LookStop::none,
                               note.items.empty() ? QString() : q(note.items.front()));
    }
    case NoteKind::lostLooked: {
        // described() reads a missing list as a database that does not exist, so the new
        // connection must have managed its look before this note is made; lostUnreached covers the
        // other case.
        QString text = QStringLiteral("A kapcsolat megszakadt a kiszolgálóval; egy új kapcsolat szerint %1")
                           .arg(described(note.tables, "bolvexa"));
        // An empty database name means that there is no copy to speak of, and the sentence is
        // closed at once. Otherwise the copy's own tables are described from copyTables, and the
        // restore command takes the same name.
        if (!note.database.empty()) {
            text += QStringLiteral(", és %1. Ami a bolvexa adatbázisból a mentésben van, az ott egészben megvan "
                                   "(a mentéseket a bolvexa-create-cli copies parancs sorolja fel, a "
                                   "bolvexa-create-cli restore %2 parancs hozza vissza).")
                        .arg(described(note.copyTables, note.database), database);
        } else {
            text += QLatin1Char('.');
        }
        return text;
    }
    case NoteKind::lostUnreached:
        return QStringLiteral("A kapcsolat megszakadt a kiszolgálóval, és újra sem sikerült elérni, ezért nem tudható, "
                              "hogy az utolsó utasítás végrehajtódott-e: ") +
               (note.database.empty()
                    ? QStringLiteral("előtte semmi sem került át máshová.")
                    : QStringLiteral("a táblák egészben vagy a bolvexa, vagy %1 %2 adatbázisban vannak, és a "
                                     "következő futás bármelyikben megtalálja őket.")
                          .arg(articleFor(database), database));
    case NoteKind::lostDuringExchange:
        return QStringLiteral("A kapcsolat a táblák cseréje közben szakadt meg: a korábbi táblák vagy még a bolvexa "
                              "adatbázisban vannak, vagy egészben %1 %2 adatbázisban, és a következő futás "
                              "bármelyikben megtalálja őket.")
            .arg(articleFor(database), database);
    }
    return {};
}

} // namespace

// Looks through the program's own table steps for an exact, case-sensitive match and adds the
// step's name in brackets; a table without a step comes back unchanged. It stands outside the
// unnamed namespace, yet functions above call it, so its declaration has to come from a header.
QString namedTable(const QString& table) {
    for (const auto& step : bolvexa::sql::tableSteps()) {
        if (QString::fromUtf8(step.table.data(), static_cast<qsizetype>(step.table.size())) != table) {
            continue;
        }
        return QStringLiteral("%1 (%2)").arg(
            table, QString::fromUtf8(step.name.data(), static_cast<qsizetype>(step.name.size())));
    }
    return table;
}

namespace {

// Why the look into a copy stopped, as the start of the sentence that says so.
QString lookStopCause(bolvexa::LookStop lookStopped, const QString& refusal) {
    switch (lookStopped) {
    case bolvexa::LookStop::backupLock:
        return QStringLiteral("Egy mentés miatt");
    case bolvexa::LookStop::connectionLost:
        return QStringLiteral("Mivel megszakadt a kapcsolat az adatbázis-kiszolgálóval,");
    // none is listed together with refused, but keptRecordsText does not call this function for
    // none, as there was then no stop to explain.
    case bolvexa::LookStop::refused:
    case bolvexa::LookStop::none:
        break;
    }
    return QStringLiteral("Mivel az adatbázis-kiszolgáló visszautasította a vizsgálatot (%1),").arg(refusal);
}

} // namespace

QString keptRecordsText(const QString& database, const QStringList& shownTables, bolvexa::LookStop lookStopped,
                        const QString& refusal) {
    // No table means no sentence, and in a note the empty text is then skipped by hungarianText.
    if (shownTables.isEmpty()) {
        return {};
    }
    QStringList tables;
    for (const auto& table : shownTables) {
        tables << namedTable(table);
    }
    const bool one = tables.size() == 1;
    // The database name fills %1 in both places, the statement and the restore command. The remark
    // follows when the look stopped early, because a table that could not be examined may hold
    // nothing but sample data. Its choice stands in brackets, as + binds tighter than ?:.
    return (one ? QStringLiteral("A saját adatokat tartalmazó tábla megmaradt a %1 adatbázisban: %2. "
                                 "Visszaállítása a parancssorból: bolvexa-create-cli restore %1")
                : QStringLiteral("A saját adatokat tartalmazó táblák megmaradtak a %1 adatbázisban: %2. "
                                 "Visszaállításuk a parancssorból: bolvexa-create-cli restore %1"))
               .arg(database, tables.join(QStringLiteral(", "))) +
           (lookStopped == bolvexa::LookStop::none ? QString()
            : one
                ? QStringLiteral(" (%1 nem minden tábla tartalmát lehetett megvizsgálni, ezért lehet, hogy ez a tábla "
                                 "csak mintaadatokat tartalmaz.)")
                      .arg(lookStopCause(lookStopped, refusal))
                : QStringLiteral(" (%1 nem minden tábla tartalmát lehetett megvizsgálni, ezért lehet köztük olyan is, "
                                 "amely csak mintaadatokat tartalmaz.)")
                      .arg(lookStopCause(lookStopped, refusal)));
}

QString windowText(const std::exception& error) {
    // The cast works on a pointer, so that an error of another type gives null and goes on below
    // instead of throwing. It needs the error to arrive by reference, as a copy into
    // std::exception would have lost its type.
    if (const auto* database = dynamic_cast<const bolvexa::DatabaseError*>(&error)) {
        return hungarianText(*database);
    }
    // Other errors carry their own text, which is read as UTF-8 and shown as it is, without
    // Hungarian wording being added.
    return QString::fromUtf8(error.what());
}

QString hungarianText(const bolvexa::DatabaseError& error) {
    // The parts are collected in reading order: what happened, that bolvexa did not change, what
    // to do, then the notes in the order in which the error holds them. Empty parts are skipped
    // here, so the joining below can put a space between neighbours without doubling it.
    const Said said = kindText(error);
    QStringList added;
    if (!said.what.isEmpty()) {
        added << said.what;
    }
    if (error.unchanged()) {
        added << QStringLiteral("A bolvexa adatbázis nem változott.");
    }
    if (!said.next.isEmpty()) {
        added << said.next;
    }
    for (const auto& note : error.notes()) {
        if (const QString text = noteText(note); !text.isEmpty()) {
            added << text;
        }
    }
    // Parts that end in a line of their own (a list) go on without a space.
    QString addition;
    for (const auto& part : added) {
        // "A." and "B." become "A. B.", while a part ending in a line break, as sessionsText
        // makes, is followed directly, so the next part opens a new line. The first part gets no
        // space, as addition is still empty.
        addition +=
            (addition.isEmpty() || addition.endsWith(QLatin1Char('\n')) ? QString() : QStringLiteral(" ")) + part;
    }
    const QString fixed = QString::fromStdString(bolvexa::fixedText(error));
    // Either text may be missing: with no fixed text the addition is the whole message, and with
    // no addition the fixed text is returned as it came, without going through withFullStop.
    if (fixed.isEmpty()) {
        return addition;
    }
    if (addition.isEmpty()) {
        return fixed;
    }
    // The program's fixed text stands as it was, with its full stop; what the tool adds is a paragraph below it.
    return withFullStop(fixed) + QStringLiteral("\n\n") + addition;
}
