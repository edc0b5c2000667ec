#include "ui/emr/template_form_view.h"

#include <QLabel>
#include <QVBoxLayout>

namespace his {
namespace {
namespace HIS_LOCAL {

QString nameOf(const Json& record) {
    if (!record.is_object()) return {};
    const auto name = record.find("name");
    return name != record.end() && name->is_string() ? QString::fromStdString(name->get<std::string>()) : QString();
}

class StandInTemplateForm final : public TemplateFormView {
public:
    StandInTemplateForm(const QString& name, QWidget* parent) : TemplateFormView(parent) {
        setObjectName(QStringLiteral("templateFormStandIn"));
        auto* column = new QVBoxLayout(this);
        column->addWidget(new QLabel(name, this));
    }
    QCoro::Task<bool> save() override {
        emit saved(Json::object());
        co_return true;
    }
};

TemplateFormMaker& installedMaker() {
    static TemplateFormMaker maker;
    return maker;
}

ArchTypeTemplateFormMaker& installedArchTypeMaker() {
    static ArchTypeTemplateFormMaker maker;
    return maker;
}

} // namespace HIS_LOCAL
} // namespace

void installTemplateFormMaker(TemplateFormMaker maker) { HIS_LOCAL::installedMaker() = std::move(maker); }

TemplateFormView* makeTemplateForm(const TemplateFormArgs& args, QWidget* parent) {
    if (const auto& maker = HIS_LOCAL::installedMaker()) return maker(args, parent);
    return new HIS_LOCAL::StandInTemplateForm(HIS_LOCAL::nameOf(args.templateRecord), parent);
}

void installArchTypeTemplateFormMaker(ArchTypeTemplateFormMaker maker) {
    HIS_LOCAL::installedArchTypeMaker() = std::move(maker);
}

TemplateFormView* makeArchTypeTemplateForm(const ArchTypeTemplateFormArgs& args, QWidget* parent) {
    const auto& maker = HIS_LOCAL::installedArchTypeMaker();
    return maker ? maker(args, parent) : nullptr;
}

} // namespace his

#include "moc_template_form_view.cpp"
