#pragma once

// The tiles that render a template's element tree: a node with children is a cluster (a loop of
// its instances when it repeats), a leaf an input tile that places its context around the
// data-value input of its kind. A tile is shown while the form state's visibility for its node is
// not false; "+" adds a repeat of a node below a repeatable parent and delete removes one.

#include <functional>
#include <string>

#include <QFrame>

#include "core/emr/template_form_contexts.h"
#include "core/store/app_enums.h"

class QVBoxLayout;

namespace his {

class AppIconButton;
class FormScope;
class FormTemplateDialogProvider;

struct TemplateTileSetup {
    FormTemplateDialogProvider* provider = nullptr;
    FormScope* form = nullptr;
    DialogType mode = DialogType::create;
};

// The tile of `node` below `parent` (none at the top level) whose path is `parentPath`; null
// when the node shows nothing (a state transition, a hidden node, a node without a localized
// name). `onRepeatsChanged` is told after "+" or delete changed the parent's instances.
QWidget* makeTemplateTile(const TemplateTileSetup& setup, const TemplateNode& node, TemplateElementChild* parent,
                          const std::string& parentPath, int position, std::function<void()> onRepeatsChanged,
                          QWidget* parentWidget);

// The column of the tree's top-level nodes sorted by `sort`.
class TemplateContent : public QWidget {
    Q_OBJECT
public:
    TemplateContent(const TemplateTileSetup& setup, QWidget* parent);
};

// What a node tile shares: its node, its visibility and its "+" and delete.
class TemplateNodeTile : public QFrame {
    Q_OBJECT
public:
    const TemplateNode& node() const { return node_; }
    const std::string& path() const { return path_; }
    AppIconButton* addButton() const { return add_; }
    AppIconButton* removeButton() const { return remove_; }

protected:
    TemplateNodeTile(const TemplateTileSetup& setup, TemplateNode node, TemplateElementChild* parent, std::string path,
                     std::function<void()> onRepeatsChanged, QWidget* parentWidget);
    // The "+" and delete buttons the node offers, in a row; null when it offers neither.
    QWidget* repeatButtons(QWidget* parent);
    void renderVisibility();

    TemplateTileSetup setup_;
    TemplateNode node_;
    TemplateElementChild* parent_;
    std::string path_;
    std::function<void()> onRepeatsChanged_;
    AppIconButton* add_ = nullptr;
    AppIconButton* remove_ = nullptr;
};

// A node with children, its children below its label; a repeatable node rebuilds them when its
// instances change.
class TemplateClusterTile : public TemplateNodeTile {
    Q_OBJECT
public:
    TemplateClusterTile(const TemplateTileSetup& setup, TemplateNode node, TemplateElementChild* parent,
                        std::string path, std::function<void()> onRepeatsChanged, QWidget* parentWidget);
    QWidget* children() const { return children_; }

private:
    void buildChildren();

    QWidget* children_ = nullptr;
    QVBoxLayout* column_ = nullptr;
};

// A leaf: its context around the input of its kind.
class TemplateInputTile : public TemplateNodeTile {
    Q_OBJECT
public:
    TemplateInputTile(const TemplateTileSetup& setup, TemplateNode node, TemplateElementChild* parent, std::string path,
                      int position, std::function<void()> onRepeatsChanged, QWidget* parentWidget);
    QWidget* input() const { return input_; }

private:
    // The multiple-choice and rich-text inputs, else the input of the node's kind.
    QWidget* inputFor(const FormTemplateInheritedWidget& context);

    QWidget* input_ = nullptr;
};

} // namespace his
