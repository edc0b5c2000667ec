#pragma once

// The consent-form templates kept on this workstation: create one, open one in the filled-in
// form with a sample patient, delete one.

#include <vector>

#include <QCoroTask>
#include <QFrame>
#include <QWidget>

#include "core/day_service/consent_form_template_provider.h"

class QLabel;
class QVBoxLayout;

namespace his {

class DayServiceFormTemplateScreen : public QWidget {
    Q_OBJECT
public:
    explicit DayServiceFormTemplateScreen(QWidget* parent = nullptr);

    DayServiceFormTemplateProvider& provider() { return provider_; }
    // The row widgets, in list order.
    const std::vector<QWidget*>& rows() const { return rows_; }

    QCoro::Task<void> createForm();
    QCoro::Task<void> openTemplate(int index);
    // The patient the opened templates are shown with.
    static Patient samplePatient();

private:
    void render();

    DayServiceFormTemplateProvider provider_;
    QLabel* problem_ = nullptr;
    QVBoxLayout* list_ = nullptr;
    std::vector<QWidget*> rows_;
};

} // namespace his
