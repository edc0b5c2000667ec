/*
 * Registers two font files with the application's font database and hands out text styles that
 * name their families. load() fills one shared object whose destructor removes the fonts again. A
 * style carries only the family name, so that object has to live until the painting is done.
 */
#include "ui/common/print/print_fonts.h"

#include <QFile>
#include <QFontDatabase>

#include "core/store/asset_root.h"

namespace his::print {
namespace {
namespace HIS_LOCAL {

const QString kFallbackFamily = QStringLiteral("DejaVu Sans");

// The font's id and family; -1 when the file is missing or no font.
std::pair<int, QString> addFont(const QString& file) {
    // The asset path is tried first, then the built asset root. A file that does not open, is no
    // font or names no family leads on to the next.
    for (const QString& path : {assetPath(QStringLiteral("fonts/") + file),
                                builtAssetRoot() + QStringLiteral("/fonts/") + file}) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) continue;
        const int id = QFontDatabase::addApplicationFontFromData(f.readAll());
        if (id < 0) continue;
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty()) return {id, families.front()};
        QFontDatabase::removeApplicationFont(id);
    }
    return {-1, kFallbackFamily};
}

} // namespace HIS_LOCAL
} // namespace

std::shared_ptr<const PrintFonts> PrintFonts::load() {
    std::shared_ptr<PrintFonts> fonts(new PrintFonts());
    std::tie(fonts->regularId_, fonts->regularFamily_) = HIS_LOCAL::addFont(QStringLiteral("Manrope-Regular.ttf"));
    std::tie(fonts->boldId_, fonts->boldFamily_) = HIS_LOCAL::addFont(QStringLiteral("Manrope-Bold.ttf"));
    // Needs both cuts; when one is missing, that cut alone uses the fallback family.
    fonts->fromAssets_ = fonts->regularId_ >= 0 && fonts->boldId_ >= 0;
    return fonts;
}

PrintFonts::~PrintFonts() {
    if (regularId_ >= 0) QFontDatabase::removeApplicationFont(regularId_);
    if (boldId_ >= 0) QFontDatabase::removeApplicationFont(boldId_);
}

TextStyle PrintFonts::regular(qreal size) const { return TextStyle{regularFamily_, size, false}; }
TextStyle PrintFonts::bold(qreal size) const { return TextStyle{boldFamily_, size, true}; }

} // namespace his::print
