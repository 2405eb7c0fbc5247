#pragma once
class QNetworkAccessManager;
class QString;

// Sets up a manager that talks to the control plane at `baseUrl`: no cookie jar that keeps anything
// (the session travels only in the Authorization header), redirects only on the control plane's origin
// (the token never leaves it), and no proxy for a loopback address. Every manager of the client is set
// up here, whatever thread it lives on.
void configureNetworkAccess(QNetworkAccessManager* manager, const QString& baseUrl);
