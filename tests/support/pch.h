#pragma once
#include <QtCore>
#include <QtGui>
#include <QtWidgets>
#include <QtNetwork>
#include <QtTest>
#include <QCoroTask>
#include <nlohmann/json.hpp>
