#pragma once
// Names users type, longer than any list row has room for. The look tests' fixtures hold them in every
// list, so that a list whose rows a long name widens (their actions pushed out of view, or behind a
// sideways scroll bar) or cuts with no way to read it whole fails there.
#include <QString>

class ApiClient;

namespace test::long_values {

// An e-mail address of 120 characters.
QString email();
// An alert rule's name of 100 characters, and a long container name it watches.
QString ruleName();
QString containerName();
// A connected cluster's name of 90 characters.
QString clusterName();
// A network's and a volume's name.
QString networkName();
QString volumeName();
// A private registry's name and address, an approved image pattern and its note.
QString registryName();
QString registryUrl();
QString imagePattern();
QString imageNote();
// A Compose file's and a variable group's name.
QString composeName();
QString groupName();

// Adds one of each (a user, an alert rule, a connected cluster, a network and a volume on edge-01, a
// registry, an approved image pattern, a Compose file and a variable group) through the API of the control
// plane `client` is signed in to as an administrator, as a user would with the panel's forms.
void addToControlPlane(ApiClient* client);

} // namespace test::long_values
