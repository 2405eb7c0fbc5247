#pragma once
#include <QWidget>

class ApiClient;

// The Images module page. For now it shows the module's title; the image list comes later.
class ImageListScreen : public QWidget {
    Q_OBJECT

public:
    ImageListScreen(ApiClient* client, bool isAdmin, QWidget* parent = nullptr);

private:
    ApiClient* client_;
    bool isAdmin_;
};
