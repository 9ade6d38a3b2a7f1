#include "app/main_window.h"

#include "app/message_boxes.h"
#include "app/password_dialog.h"
#include "provisioning/create_run.h"
#include "provisioning/existing_data.h"
#include "provisioning/statement_texts.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>

namespace {

QLabel* makeLabel(QWidget* parent, const QString& name, QPoint position, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->move(position);
    label->adjustSize();
    return label;
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QRect& geometry, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    // The focused button takes Enter as well as Space.
    button->setAutoDefault(true);
    return button;
}

// Labels keep their left edge and fit their width to the text.
void setLabelText(QLabel* label, const QString& text) {
    label->setText(text);
    label->adjustSize();
}

// The progress labels stand in one column, 16 pixels apart; the two-digit ones start 8 pixels further left, so that
// the points line up.
QPoint progressLabelPosition(int step) {
    return {step < 10 ? 16 : 8, 112 + 16 * (step - 1)};
}

// Says which tables hold how many records that the run would clear, that they cannot be brought back in the new
// database, and where they are kept.
QString replaceQuestion(const bolvexa::ExistingData& data) {
    QString text = QStringLiteral("A bolvexa adatbázisban már vannak saját adatok (nem a mintaadatok):\n\n");
    for (const auto& table : data.tables) {
        text += (table.moreThan ? QStringLiteral("    %1: több mint %2 sor\n") : QStringLiteral("    %1: %2 sor\n"))
                    .arg(QString::fromStdString(table.name))
                    .arg(table.rows);
    }
    text += (data.moreThan() ? QStringLiteral("\nA létrehozás ezeket a táblákat kiüríti, a több mint %1 sor nem "
                                              "állítható vissza a bolvexa adatbázisban. ")
                             : QStringLiteral("\nA létrehozás ezeket a táblákat kiüríti, a %1 sor nem állítható vissza "
                                              "a bolvexa adatbázisban. "))
                .arg(data.rows());
    text += QStringLiteral("Ha folytatja, a táblák előbb egészben átkerülnek egy új adatbázisba: %1\n\n"
                           "Folytatja a létrehozást?")
                .arg(QString::fromStdString(data.copyDatabase));
    return text;
}

// The sentence that says where the tables with records were kept; empty where nothing was kept.
QString keptSentence(const bolvexa::KeptRecords& kept) {
    if (kept.empty()) {
        return {};
    }
    QStringList tables;
    for (const auto& table : kept.tables) {
        tables << QString::fromStdString(table);
    }
    return QStringLiteral("A saját adatokat tartalmazó táblák (%1) megmaradtak a %2 adatbázisban.")
        .arg(tables.join(QStringLiteral(", ")), QString::fromStdString(kept.database));
}

} // namespace

MainWindow::MainWindow(bolvexa::Connection& connection, QWidget* parent) : QWidget(parent), connection_(connection) {
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QString(26, QLatin1Char(' ')) + QStringLiteral("Kelvarin Számitástechnika"));
    resize(442, 307);
    QFont windowFont(QStringLiteral("MS Sans Serif"));
    windowFont.setStyleHint(QFont::SansSerif);
    windowFont.setPixelSize(11);
    setFont(windowFont);

    auto* title = new QLabel(this);
    title->setObjectName(QStringLiteral("titleLabel"));
    QFont titleFont = windowFont;
    titleFont.setPixelSize(21);
    title->setFont(titleFont);
    title->move(8, 16);
    setLabelText(title, QStringLiteral("Bolvexa adadbázis létrehozása "));

    createButton_ = makeButton(this, QStringLiteral("createButton"), {72, 72, 75, 25}, QStringLiteral("Létrehoz"));
    createButton_->setToolTip(QStringLiteral("Az üres adatbázis létrehozása"));
    createButton_->setToolTipDuration(2500);
    dropButton_ =
        makeButton(this, QStringLiteral("dropButton"), {272, 72, 99, 25}, QStringLiteral("Adatbásis törlése"));
    makeLabel(this, QStringLiteral("dropWarningLabel"), {264, 136}, QStringLiteral("Törlés után az adatokat "));
    makeLabel(this, QStringLiteral("dropWarningSecondLabel"), {264, 152}, QStringLiteral(" nem lehet visszaállitani!"));

    for (const auto& step : bolvexa::sql::tableSteps()) {
        progressLabels_.push_back(makeLabel(this, QStringLiteral("progressLabel%1").arg(step.number),
                                            progressLabelPosition(step.number),
                                            QString::number(step.number) + QLatin1Char('.')));
    }

    setTabOrder(createButton_, dropButton_);
    createButton_->setFocus();
    connect(createButton_, &QPushButton::clicked, this, [this] { guarded([this] { createDatabase(); }); });
    connect(dropButton_, &QPushButton::clicked, this, [this] { guarded([this] { dropDatabase(); }); });
}

void MainWindow::createDatabase() {
    const std::optional<bolvexa::Secret> password = PasswordDialog::ask(this);
    if (!password) {
        return;
    }
    bolvexa::KeptRecords kept;
    const bool done = bolvexa::runCreate(
        connection_, *password,
        [this](const bolvexa::sql::TableStep& step) {
            setLabelText(progressLabels_.at(static_cast<std::size_t>(step.number - 1)),
                         QString::fromUtf8(step.progressText));
        },
        [](const bolvexa::ExistingData& data) { return askReplaceExistingData(replaceQuestion(data)); }, &kept);
    if (!done) {
        return;
    }
    showCustomMessage(QStringLiteral("Adatbázis létrehozás befejeződött. ") + keptSentence(kept));
    close();
}

void MainWindow::dropDatabase() {
    const bolvexa::KeptRecords kept = bolvexa::dropDatabase(connection_);
    for (QLabel* label : progressLabels_) {
        setLabelText(label, QString());
    }
    showCustomMessage(QStringLiteral("Adatbázis törlése befejeződött. ") + keptSentence(kept));
}

void MainWindow::showEvent(QShowEvent* event) {
    if (!placed_) {
        placed_ = true;
        if (const QScreen* screen = this->screen()) {
            setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen->availableGeometry()));
        }
    }
    QWidget::showEvent(event);
}
