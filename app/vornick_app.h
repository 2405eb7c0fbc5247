#pragma once
#include <QWidget>

// The application's root view: title, theme, locale and the session gate as home.
class VornickApp : public QWidget {
    Q_OBJECT

public:
    explicit VornickApp(QWidget* parent = nullptr);
};
