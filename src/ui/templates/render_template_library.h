#pragma once

// The template library control of a template form's button row: the "Library" dropdown of the
// template's saved fills (shown while there are any) and "Save_as_template" (shown while none is
// chosen), over its state.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QWidget>

#include "core/emr/template_library_state.h"

namespace his {

class AppDropdown;
class AppOutlinedButton;

class RenderTemplateLibrary : public QWidget, private TemplateLibraryView {
    Q_OBJECT
public:
    static constexpr int kDropdownWidth = 300;

    // `setup.formState`: the form the control sits in (none outside a form).
    explicit RenderTemplateLibrary(TemplateLibrarySetup setup, QWidget* parent = nullptr);
    ~RenderTemplateLibrary() override;

    TemplateLibraryState& state() const { return *state_; }
    AppDropdown* dropdown() const { return dropdown_; }
    AppOutlinedButton* saveButton() const { return save_; }

private:
    // TemplateLibraryView
    QCoro::Task<std::optional<TitleAndDescription>> askTitleAndDescription() override;

    void render();

    TemplateLibraryState* state_;
    AppDropdown* dropdown_ = nullptr;
    AppOutlinedButton* save_ = nullptr;
};

} // namespace his
