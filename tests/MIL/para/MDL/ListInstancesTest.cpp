// The list, map and array instances over geometry values and pointers: deletion on request only,
// membership by address, lookups that leave their output alone, and array growth.
#include <gtest/gtest.h>

#include "MIL/para/MDL/ListInstances.h"

TEST(ListInstancesTest, PointerListsDeleteOnlyOnRequest) {
    QVDoublePtrList values;
    values.DeleteAll();
    EXPECT_EQ(values.GetCount(), 0);
    EXPECT_EQ(values.Pop(), nullptr);
    values.Add(new double(1.5));
    values.Add(nullptr);
    values.Add(new double(2.5));
    EXPECT_EQ(values.GetCount(), 3);
    values.DeleteAll();  // the null item deletes nothing
    EXPECT_EQ(values.GetCount(), 0);

    // Two lists with equal contents are two items; the same list added twice is one.
    AQVList<int> a, b;
    a.Add(7);
    b.Add(7);
    QVIntListPtrList lists;
    EXPECT_EQ(lists.AddUnique(&a), 1);
    EXPECT_EQ(lists.AddUnique(&b), 1);
    EXPECT_EQ(lists.AddUnique(&a), 0);
    EXPECT_EQ(lists.GetCount(), 2);
    // Removing by index outside the list changes nothing; removing the only item empties it.
    EXPECT_EQ(lists.remove(5), 0);
    QVPositionPtrList positions;
    QVPosition p(1, 2, 3);
    positions.Add(&p);
    EXPECT_EQ(positions.remove(0), 1);
    EXPECT_EQ(positions.GetCount(), 0);
    EXPECT_TRUE(p == QVPosition(1, 2, 3));
}

TEST(ListInstancesTest, MapsAndArrays) {
    QVAxisDirectionMap axes;
    QVUnitVector out(QVVector(0, 0, 1));
    EXPECT_EQ(axes.Lookup(3, out), 0);
    EXPECT_TRUE(out == QVVector(0, 0, 1));
    axes.SetAt(3, QVUnitVector(1, 0, 0));
    EXPECT_EQ(axes.Lookup(3, out), 1);
    EXPECT_TRUE(out == QVVector(1, 0, 0));

    const QVIntPointerMap empty;
    QVIntPointerMap copy(empty);
    EXPECT_EQ(copy.GetCount(), 0);
    int x = 0;
    copy.SetAt(1, &x);
    EXPECT_EQ(copy.GetCount(), 1);

    QVUnitVectorArray directions(0);
    EXPECT_EQ(directions.GetCapacity(), 1);
    for (int i = 0; i < 3; ++i) directions.Add(QVUnitVector(1, i, 0));
    EXPECT_EQ(directions.GetSize(), 3);
    EXPECT_EQ(directions.GetCapacity(), 4);
    EXPECT_TRUE(directions[2] == normalise(QVVector(1, 2, 0)));
}
