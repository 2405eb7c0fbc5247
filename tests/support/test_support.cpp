#include "test_support.h"

#include "widgets/text_field.h"

namespace test {

static QString plain(QString s)
{
    return s.remove(QLatin1Char('&'));
}

QAbstractButton* button(QWidget* root, const QString& text)
{
    for (auto* b : root->findChildren<QAbstractButton*>())
        if (b->isVisibleTo(root) && plain(b->text()) == text)
            return b;
    return nullptr;
}

TextField* field(QWidget* root, const QString& label)
{
    for (TextField* f : root->findChildren<TextField*>())
        if (f->label() == label)
            return f;
    return nullptr;
}

QStringList visibleTexts(QWidget* root)
{
    QStringList out;
    for (auto* l : root->findChildren<QLabel*>())
        if (l->isVisibleTo(root))
            out << l->text();
    for (auto* b : root->findChildren<QAbstractButton*>())
        if (b->isVisibleTo(root))
            out << plain(b->text());
    return out;
}

bool showsText(QWidget* root, const QString& text, bool contains)
{
    for (const auto& t : visibleTexts(root))
        if (contains ? t.contains(text) : t == text)
            return true;
    return false;
}

} // namespace test
