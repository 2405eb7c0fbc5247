#pragma once
// The network and volume operations of ApiClient, with the records they take and give.
#include "api/api_client.h"
#include "models/network_volume.h"
