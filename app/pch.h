#pragma once
#include <QtCore>
#include <QtGui>
#include <QtWidgets>
#include <QtNetwork>
#include <QCoroTask>
#include <nlohmann/json.hpp>
