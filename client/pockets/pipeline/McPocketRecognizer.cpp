#include "pockets/pipeline/McPocketRecognizer.h"

int McPocketRecognizer::RecognizeBody(int body, AQVList<QVMcPocketFeature*>& features) {
    m_body = QVBody(body);
    QVTagList tags;
    m_body.GetAllFaces(tags);
    AQVList<int> faces;
    for (int i = 0; i < tags.num_entry(); ++i)
        faces.Add(tags[i]);
    Recognize(&faces, &features);
    return 1;
}

int McPocketRecognizer::RecognizeFaces(int body, AQVList<int>& faces, AQVList<QVMcPocketFeature*>& features) {
    m_body = QVBody(body);
    Recognize(&faces, &features);
    return 1;
}
