#pragma once
#include <QtCore>
#include <QtNetwork>
#include <nlohmann/json.hpp>
