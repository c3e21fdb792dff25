// Linked into the test programs whose threads Qt starts and ends for them (the
// TCP link's, the image scaler's pool): a QThread's data can outlive the
// process's last test by a moment (tests/lsan.supp says why), and only a full
// allocation stack names QThread::QThread for its suppression; the quick
// unwinder stops inside Qt.
extern "C" const char* __asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}
