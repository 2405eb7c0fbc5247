#pragma once
// Kubernetes and Helm answers stay raw JSON: the pages read them key by key.
// This file holds the text form those pages write raw values in, and the
// request bodies they send, with their keys in the order the control plane expects.
#include "models/json.h"

#include <QByteArray>
#include <QString>

// The plain text form of a raw value: a text unchanged, integers in decimal,
// reals in their shortest form with a decimal point ("2.0", "0.5"), true/false,
// null as "null", objects as "{key: value, ...}" in the reply's order, lists as
// "[a, b]".
QString plainText(const Json& value);
// The plain text form of the value under `key` ("null" when the key is missing).
QString plainText(const Json& object, const char* key);

namespace k8s {

// {"name", "kubeconfig"}
Json clusterConnection(const QString& name, const QString& kubeconfig);
// {"name"}
Json localCluster(const QString& name);
// {"namespace", "name", "image", "cpu", "memory", "replicas", "gpuCount", "gpuResource"}
Json workloadRequest(const QString& ns, const QString& name, const QString& image, const QString& cpu,
    const QString& memory, qint64 replicas, qint64 gpuCount, const QString& gpuResource);
// {"revision"}
Json rollback(qint64 revision);
// {"namespace", "name", "model", "cpu", "memory", "storageGi", "gpuResource", "gpuCount"}
Json modelServiceRequest(const QString& ns, const QString& name, const QString& model, const QString& cpu,
    const QString& memory, qint64 storageGi, const QString& gpuResource, qint64 gpuCount);
// {"namespace", "name", "chartBase64", "values"}; the archive in standard base64.
Json chartRequest(const QString& ns, const QString& name, const QByteArray& chart, const Json& values);

} // namespace k8s
