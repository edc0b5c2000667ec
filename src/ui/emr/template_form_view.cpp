#include "ui/emr/template_form_view.h"

#include <QLabel>
#include <QVBoxLayout>

namespace his {
namespace {
namespace HIS_LOCAL {

class StandInTemplateForm final : public TemplateFormView {
public:
    StandInTemplateForm(const TemplateFormArgs& args, QWidget* parent) : TemplateFormView(parent) {
        setObjectName(QStringLiteral("templateFormStandIn"));
        auto* column = new QVBoxLayout(this);
        const auto name = args.templateRecord.is_object() ? args.templateRecord.find("name") : Json::const_iterator();
        const bool named = args.templateRecord.is_object() && name != args.templateRecord.end() && name->is_string();
        column->addWidget(new QLabel(named ? QString::fromStdString(name->get<std::string>()) : QString(), this));
    }
    QCoro::Task<bool> save() override { co_return true; }
};

TemplateFormMaker& installedMaker() {
    static TemplateFormMaker maker;
    return maker;
}

} // namespace HIS_LOCAL
} // namespace

void installTemplateFormMaker(TemplateFormMaker maker) { HIS_LOCAL::installedMaker() = std::move(maker); }

TemplateFormView* makeTemplateForm(const TemplateFormArgs& args, QWidget* parent) {
    if (const auto& maker = HIS_LOCAL::installedMaker()) return maker(args, parent);
    return new HIS_LOCAL::StandInTemplateForm(args, parent);
}

} // namespace his
