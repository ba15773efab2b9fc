-- Ld_LockViewFilterForSave @ViewFilterID, @ViewID, @CreatorID, @FilterName: the
-- versions (LastUpdate as text, as Ld_GetViewFilters gives it, UpdatorID and the
-- row version as text) of the saved search @ViewFilterID and of the searches of
-- @ViewID by @CreatorID named @FilterName, by row id, which a store or delete of a
-- search reads first, inside its transaction: whether another save of the search
-- came since the window applied it, whether it is gone, and whether its name now
-- has a row. The rows and the range of the name are held (update and range locks)
-- until the caller's transaction ends, so a second write of the search, or a second
-- store of a new search of that name, waits here until the first has committed or
-- rolled back, and then reads what the first wrote. Outside a transaction the locks
-- would end with the statement.
CREATE OR ALTER PROCEDURE dbo.Ld_LockViewFilterForSave
    @ViewFilterID int,
    @ViewID int,
    @CreatorID nvarchar(255),
    @FilterName nvarchar(255)
AS
BEGIN
    SET NOCOUNT ON;
    IF @ViewFilterID IS NULL
    BEGIN
        RAISERROR(N'Ld_LockViewFilterForSave: @ViewFilterID must not be NULL.', 16, 1);
        RETURN;
    END;
    IF @@TRANCOUNT = 0
    BEGIN
        RAISERROR(N'Ld_LockViewFilterForSave: must be called inside the transaction of a write of the search.', 16, 1);
        RETURN;
    END;
    SELECT f.ViewFilterID AS ViewFilterID,
           f.FilterName AS FilterName,
           CONVERT(nvarchar(23), f.LastUpdate, 121) AS LastUpdate,
           f.UpdatorID AS UpdatorID,
           CONVERT(nvarchar(20), f.RowVersion) AS RowVersion
    FROM dbo.LdViewFilters f WITH (UPDLOCK, HOLDLOCK)
    WHERE f.ViewFilterID = @ViewFilterID
       OR (f.ViewID = @ViewID AND TRIM(f.CreatorID) = TRIM(@CreatorID) COLLATE Latin1_General_CI_AS
           AND f.FilterName = @FilterName)
    ORDER BY f.ViewFilterID;
END
