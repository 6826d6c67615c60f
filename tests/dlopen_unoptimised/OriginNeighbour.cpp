// Opened by its neighbour libqolt_origin_opener.so through that one's RUNPATH.
extern "C" int qolt_origin_neighbour()
{
    return 42;
}
