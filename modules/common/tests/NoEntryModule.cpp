// A loadable library that lacks the module entry point.
extern "C" int sk_not_an_entry_point()
{
    return 0;
}
