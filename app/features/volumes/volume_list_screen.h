#pragma once
#include <QWidget>

class ApiClient;

// The Volumes module page. For now it shows the module's title; the volume list comes later.
class VolumeListScreen : public QWidget {
    Q_OBJECT

public:
    VolumeListScreen(ApiClient* client, bool isAdmin, QWidget* parent = nullptr);

private:
    ApiClient* client_;
    bool isAdmin_;
};
