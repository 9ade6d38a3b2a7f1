/*
 * Finds out what a run's session is waiting for and, when just one other session is listed, names
 * that one as the holder. lookAtWait asks over a second connection, because a session stuck in a
 * statement cannot answer questions about itself. Unless the caller already knows the held table,
 * it reads the waiting session's state and statement, and goes on only if waitsForTable recognises
 * the state.
 */
#include "provisioning/wait_look.h"

#include "provisioning/shown_text.h"
#include "provisioning/sql_text.h"
#include "provisioning/statement_texts.h"
#include "provisioning/windows1250.h"

#include <string_view>
#include <vector>

namespace bolvexa {
namespace {

// The table of bolvexa a statement names first: the backticked name after `bolvexa`., or the first backticked name
// that is not the database's; a session's temporary demo table stands for its catalogue table.
std::string tableNamedIn(std::string_view text) {
    std::vector<std::string> names;
    std::vector<bool> qualified;
    for (std::size_t start = text.find('`'); start != std::string_view::npos; start = text.find('`', start)) {
        const std::size_t end = text.find('`', start + 1);
        if (end == std::string_view::npos) {
            break;
        }
        names.emplace_back(text.substr(start + 1, end - start - 1));
        // A backticked name directly followed by a dot only qualifies the next one, so it is noted
        // here and passed over below.
        qualified.push_back(end + 1 < text.size() && text[end + 1] == '.');
        // Continues behind the closing backtick; otherwise the next search would take it for an
        // opening one.
        start = end + 1;
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (qualified[i]) {
            continue;
        }
        std::string name = names[i];
        if (name == "bolvexa") {
            continue;
        }
        if (name.starts_with("demo#")) {
            name.erase(0, 5);
        }
        return name;
    }
    return {};
}

bool waitsForTable(std::string_view state) {
    return state.find("metadata lock") != std::string_view::npos ||
           state.find("table level lock") != std::string_view::npos;
}

} // namespace

WaitSubject lookAtWait(const ConnectionSettings& settings, unsigned long runSession, const std::string& heldTable) {
    WaitSubject subject;
    try {
        Connection look(settings);
        if (!heldTable.empty()) {
            subject.table = shownFromServer(heldTable);
        } else {
            std::string text(sql::kSessionWait);
            text.replace(text.find("{session}"), 9, std::to_string(runSession));
            const auto rows = look.select(statementText(text));
            if (rows.empty() || !waitsForTable(rows.front().at(0).value_or(""))) {
                return subject;
            }
            subject.table = shownFromServer(tableNamedIn(rows.front().at(1).value_or("")));
        }
        if (subject.table.empty()) {
            subject.table = "bolvexa";
        }
        std::vector<ResultRow> others;
        for (auto& row : look.select(std::string(sql::kOtherSessions))) {
            if (row.at(0).value_or("") != std::to_string(runSession)) {
                others.push_back(std::move(row));
            }
        }
        // With two or more other sessions nothing here tells which one holds the table, so the
        // holder is left unset.
        if (others.size() == 1) {
            subject.holderSession = std::stoul(others.front().at(0).value_or("0"));
            subject.holderAccount = harmless(fromWindows1250(others.front().at(1).value_or("")) + "@" +
                                             fromWindows1250(others.front().at(2).value_or("")));
        }
    } catch (const std::exception&) {
    }
    // Also reached after an exception, with whatever was filled in before it.
    return subject;
}

} // namespace bolvexa
