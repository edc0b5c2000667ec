#pragma once

// The wallet screens ("/wallet"), a layout with sample entries that sends nothing: the
// application header over a card of five tabs, the patient list first and the wallet page in
// each of the other four; the wallet page's sub-header, its table of entries and the top-up
// dialog behind a floating button.

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include "core/app/registry/registry_layouts.h"
#include "core/app/screen_names.h"

class QLabel;

namespace his {

class AppSolidButton;
class FixedTable;
class ModalSurface;
class TabsWidget;
class TextController;

// A small rounded badge: a dot before the text, both in the status colour over its tint.
class WalletBadge : public QWidget {
    Q_OBJECT
public:
    enum class Kind { paymentType, paymentStatus };
    WalletBadge(const QString& text, Kind kind, QWidget* parent = nullptr);
    QString text() const { return text_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString text_;
    Kind kind_;
};

class PatientWalletScreen : public QWidget {
    Q_OBJECT
public:
    explicit PatientWalletScreen(QWidget* parent = nullptr);

    const PatientWalletState& state() const { return state_; }
    TextController* amount() const { return amount_; }
    QLabel* dateLabel() const { return date_; }
    QLabel* balanceLabel() const { return balance_; }
    FixedTable* table() const { return table_; }
    AppSolidButton* topUpButton() const { return topUp_; }
    // The open top-up dialog, or null.
    ModalSurface* topUpDialog() const;

    // "Хэтэвч цэнэглэх": the amount field and two buttons that both close it.
    QCoro::Task<void> openTopUp();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildSubHeader();
    FixedTable* buildTable();
    void placeTopUp();

    PatientWalletState state_;
    TextController* amount_;
    QLabel* date_ = nullptr;
    QLabel* balance_ = nullptr;
    FixedTable* table_ = nullptr;
    AppSolidButton* topUp_ = nullptr;
    QPointer<ModalSurface> dialog_;
};

class WalletTabScreen : public QWidget {
    Q_OBJECT
public:
    // The screen of the first tab, made through the screen registry.
    static constexpr ScreenName kPatientListScreen = Screen::PatientSearch;
    static constexpr const char* kPatientListPath = "/search_profile";

    explicit WalletTabScreen(QWidget* parent = nullptr);
    TabsWidget* tabs() const { return tabs_; }

private:
    static QWidget* makePatientList(QWidget* parent);

    TabsWidget* tabs_;
};

} // namespace his
