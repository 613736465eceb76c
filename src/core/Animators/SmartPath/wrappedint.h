#ifndef WRAPPEDINT_H
#define WRAPPEDINT_H

// An index that wraps around a list of wrap values, stepping by +1 or -1.
class WrappedInt
{
public:
    WrappedInt(int value, int wrap, bool reversed);

    static int sCount(int a, int b, int wrap, bool reversed);
    int count(int a, int b) const { return sCount(a, b, mWrap, mStep < 0); }

    int getValue() const { return mValue; }
    int getWrap() const { return mWrap; }
    int getStep() const { return mStep; }
    void setValue(int value);
    void setWrapValue(int wrap);

    WrappedInt& operator++();
    WrappedInt& operator--();
    WrappedInt operator+(int steps) const;
    WrappedInt operator-(int steps) const { return *this + (-steps); }

private:
    int mStep;
    int mValue = 0;
    int mWrap;
};

#endif // WRAPPEDINT_H
